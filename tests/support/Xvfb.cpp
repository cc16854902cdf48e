#include "Xvfb.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

Xvfb::Xvfb()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return;
    // -displayfd: the server picks a free display and writes its number when ready.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n') && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        out += m_server.readAllStandardOutput();
    }
    if (out.contains('\n'))
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

Xvfb::~Xvfb()
{
    for (auto& process : m_desktop) {
        process->kill();
        process->waitForFinished(2000);
    }
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }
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
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool Xvfb::waitForNoWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (visibleWindows(pid, titlePattern).isEmpty())
            return true;
        QThread::msleep(100);
    }
    return false;
}

QRect Xvfb::geometry(const QString& window) const
{
    // "X=..\nY=..\nWIDTH=..\nHEIGHT=.."
    QHash<QString, int> values;
    const QString out = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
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
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

QString Xvfb::output(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool Xvfb::startDesktop(const QColor& background)
{
    for (const char* tool : {"openbox", "tint2", "xsetroot", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    const QProcessEnvironment env = environment();
    for (const char* tool : {"openbox", "tint2"}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QString::fromLatin1(tool), {});
        if (!process->waitForStarted())
            return false;
        m_desktop.push_back(std::move(process));
        QThread::msleep(700);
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
    process.waitForFinished(15000);
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

QStringList Xvfb::visibleWindows(qint64 pid, const QString& titlePattern) const
{
    const QString out =
        xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Xvfb::waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QStringList windows = visibleWindows(pid, titlePattern);
        if (!windows.isEmpty())
            return windows.first();
        QThread::msleep(100);
    }
    return {};
}
