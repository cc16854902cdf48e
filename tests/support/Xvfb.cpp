/*
 * Starts a private Xvfb server for a test and drives it. It reads the display number the server
 * announces, waits until a client gets an answer, and keeps one xcb connection for selection,
 * focus and pixel queries. The other helpers run xdotool, xsetroot or import as child processes
 * with DISPLAY set to that server, polling through eventually until windows appear, vanish, are
 * drawn or take focus. startDesktop adds openbox and tint2 and waits for each to take its
 * selection. When Xvfb is missing or fails, m_display stays empty and m_x null, and the xcb
 * queries return nothing.
 */
#include "Xvfb.h"

#include "Eventually.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {
// The limit for the server to start and for each desktop part to come up.
constexpr int kStartMs = 20000;
} // namespace

void Xvfb::Disconnect::operator()(xcb_connection_t* connection) const
{
    // Deleter of Connection, so every connection from connect is closed when its owner goes.
    xcb_disconnect(connection);
}

Xvfb::Xvfb()
{
    // Without Xvfb the constructor returns without adding a failure, leaving m_display empty.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return;
    // -displayfd: the server takes the first display it can listen on and writes its
    // number once it listens, so parallel test programs never pick the same one.
    // -noreset: by default the server resets whenever its last client leaves
    // (every xdotool call here), and a client that connects just then - the
    // program starting - is dropped with "could not connect to display".
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    // Output is gathered across polls because the number may arrive in pieces; waiting ends at the
    // first newline or when the server exits.
    QByteArray out;
    const bool announced = eventually(
        [&] {
            // Blocks for at most 50 ms, which paces the polling.
            m_server.waitForReadyRead(50);
            out += m_server.readAllStandardOutput();
            return out.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        kStartMs);
    QString display;
    // An announcement of "99\n" gives ":99".
    if (announced && out.contains('\n'))
        display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
    if (display.isEmpty()) {
        // The failure is recorded, but construction completes with no display.
        ADD_FAILURE() << "Xvfb announced no display: " << m_server.readAllStandardError().toStdString();
        return;
    }
    // Whatever it announced, the tests start only once a client gets an answer.
    m_display = display;
    // answers opens a fresh connection on each try.
    if (!eventually([&] { return answers(); }, kStartMs)) {
        ADD_FAILURE() << "Xvfb on " << display.toStdString() << " answers no client";
        // Cleared so that no display is handed to tests.
        m_display.clear();
        return;
    }
    // The kept connection serves selectionOwner, grab and waitForFocus.
    m_x = connect();
}

Xvfb::~Xvfb()
{
    // Dropped before anything is killed.
    m_x.reset();
    for (auto& process : m_desktop) {
        process->kill();
        process->waitForFinished(2000);
    }
    // Gone before the next test's server looks for a free display.
    if (m_server.state() != QProcess::NotRunning) {
        // terminate asks for a clean exit; kill follows only after 5 s.
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

Xvfb::Connection Xvfb::connect() const
{
    // xcb_connect returns an object even when it fails, so the error is checked; returning an
    // empty Connection still disconnects the failed one through the deleter.
    Connection connection(xcb_connect(m_display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        return {};
    return connection;
}

bool Xvfb::answers() const
{
    const Connection x = connect();
    if (!x)
        return false;
    // A GetInputFocus round trip: a reply means the server answered.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr);
    std::free(reply);
    // Only whether the pointer was null is used after the free.
    return reply != nullptr;
}

QProcessEnvironment Xvfb::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    return env;
}

QString Xvfb::xdotool(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    const QProcessEnvironment env = environment();
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), arguments);
    // On a timeout it is killed, and whatever output came is returned.
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool Xvfb::waitForNoWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    return eventually([&] { return visibleWindows(pid, titlePattern).isEmpty(); }, timeoutMs);
}

QRect Xvfb::geometry(const QString& window) const
{
    // "X=..\nY=..\nWIDTH=..\nHEIGHT=.."
    QHash<QString, int> values;
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    // Each KEY=value line is split at "="; keys that are missing read as 0, so a failed call gives
    // an empty rectangle.
    for (const QString& line : out.split(QLatin1Char('\n')))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

bool Xvfb::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    const QProcessEnvironment env = environment();
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    // Succeeds only on an exit within 10 s with code 0.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

QString Xvfb::output(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // The output is returned even when the program timed out or failed.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

unsigned Xvfb::selectionOwner(const char* selection) const
{
    // 0 without a connection, the same answer as having no owner.
    if (!m_x)
        return 0;
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        m_x.get(), xcb_intern_atom(m_x.get(), 0, uint16_t(std::strlen(selection)), selection), nullptr);
    if (!atom)
        return 0;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(m_x.get(), xcb_get_selection_owner(m_x.get(), atom->atom), nullptr);
    const unsigned window = owner ? owner->owner : 0;
    std::free(owner);
    std::free(atom);
    return window;
}

bool Xvfb::startDesktop(const QColor& background)
{
    // All four tools must be present before anything starts, import included for screenshot.
    for (const char* tool : {"openbox", "tint2", "xsetroot", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    if (!m_x)
        return false;
    const QProcessEnvironment env = environment();
    // Each part is ready once it has taken its selection: the window manager
    // manages the screen, the panel's notification area takes icons.
    const struct
    {
        const char* tool;
        const char* selection;
    } parts[] = {{"openbox", "WM_S0"}, {"tint2", "_NET_SYSTEM_TRAY_S0"}};
    for (const auto& part : parts) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QString::fromLatin1(part.tool), {});
        if (!process->waitForStarted())
            return false;
        QProcess& started = *process;
        // Stored before the wait, so the destructor kills it even when it never comes up; started
        // still refers to the same object after the move.
        m_desktop.push_back(std::move(process));
        if (!eventually([&] { return selectionOwner(part.selection) != 0; }, kStartMs)) {
            ADD_FAILURE() << part.tool << " did not come up"
                          << (started.state() == QProcess::NotRunning ? " (it ended)" : "");
            return false;
        }
    }
    // The panel also takes its strip of the screen before any window is placed.
    const qint64 panel = m_desktop.back()->processId();
    if (!eventually([&] { return !shownWindows(panel).isEmpty(); }, kStartMs)) {
        ADD_FAILURE() << "tint2 showed no panel";
        return false;
    }
    return run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), background.name()});
}

QImage Xvfb::screenshot() const
{
    QProcess process;
    const QProcessEnvironment env = environment();
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("import"),
                  {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    // A null image when no PNG arrives within 15 s.
    process.waitForFinished(15000);
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

QImage Xvfb::grab(const QRect& area) const
{
    if (!m_x || area.isEmpty())
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x.get())).data;
    // Clipped to the screen: an area at x 1270 with width 20 on the 1280-pixel screen keeps width
    // 10.
    const QRect within = area & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (within.isEmpty())
        return {};
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        m_x.get(),
        xcb_get_image(m_x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(within.x()), int16_t(within.y()),
                      uint16_t(within.width()), uint16_t(within.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    // Depth 24 comes as 32 bits a pixel, which is QImage's RGB32.
    QImage image(xcb_get_image_data(reply), within.width(), within.height(), within.width() * 4, QImage::Format_RGB32);
    QImage copy = image.copy();
    std::free(reply);
    return copy;
}

bool Xvfb::waitUntilDrawn(const QString& window, const QPoint& offset, const QColor& background, int timeoutMs) const
{
    return eventually(
        [&] {
            const QRect place = geometry(window);
            // One pixel at offset from the window's top-left; the window counts as drawn once it
            // differs from the background.
            const QImage pixel = grab(QRect(place.topLeft() + offset, QSize(1, 1)));
            return !place.isEmpty() && !pixel.isNull() && pixel.pixelColor(0, 0) != background;
        },
        timeoutMs);
}

bool Xvfb::waitForFocus(const QString& window, int timeoutMs) const
{
    // The window id as xdotool prints it in decimal; text that is not a number gives 0.
    const unsigned id = window.toUInt();
    return m_x && eventually(
                      [&] {
                          xcb_get_input_focus_reply_t* focus =
                              xcb_get_input_focus_reply(m_x.get(), xcb_get_input_focus(m_x.get()), nullptr);
                          const bool held = focus && focus->focus == id;
                          std::free(focus);
                          return held;
                      },
                      timeoutMs);
}

bool Xvfb::activate(const QString& window) const
{
    // After xdotool's own wait, focus is confirmed through the kept connection with the default
    // timeout.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    return waitForFocus(window);
}

QStringList Xvfb::search(const QStringList& criteria) const
{
    // xdotool looks at every window in turn and gives up on an X error when one
    // goes away meanwhile (Qt makes and drops helper windows as it starts):
    // that answer says nothing, so it looks again.
    QProcess process;
    process.setProcessEnvironment(environment());
    // At most 5 tries; when every one reports an X error the answer is empty.
    for (int attempt = 0; attempt < 5; ++attempt) {
        process.start(QStringLiteral("xdotool"),
                      QStringList{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")} +
                          criteria);
        if (!process.waitForFinished(5000))
            process.kill();
        const QByteArray found = process.readAllStandardOutput();
        if (!process.readAllStandardError().contains("X Error"))
            return QString::fromUtf8(found).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return {};
}

QStringList Xvfb::shownWindows(qint64 pid) const
{
    return search({QStringLiteral("--pid"), QString::number(pid)});
}

QString Xvfb::openMenuAt(qint64 pid, const QPoint& at, int timeoutMs) const
{
    // Windows already shown before the click; the menu is one that appears after it.
    const QStringList before = shownWindows(pid);
    // Button 3, a right click, at screen coordinates.
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("3")});
    QString menu;
    eventually(
        [&] {
            // When several new windows appear, the last one listed is kept.
            for (const QString& window : shownWindows(pid))
                if (!before.contains(window))
                    menu = window;
            return !menu.isEmpty();
        },
        timeoutMs);
    // Empty when no new window appears in time.
    return menu;
}

QStringList Xvfb::visibleWindows(qint64 pid, const QString& titlePattern) const
{
    return search({QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern});
}

QString Xvfb::waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QString found;
    eventually(
        [&] {
            const QStringList windows = visibleWindows(pid, titlePattern);
            // The first match; value(0) of an empty list is an empty string, so polling goes on.
            found = windows.value(0);
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}
