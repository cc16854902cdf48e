#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct xcb_connection_t;

// A private X server for whole-program tests, plus the few xdotool calls
// they need to find and drive real windows. Every wait here is for something
// the server shows (a window, a focus, a drawn pixel), never a fixed time.
class Xvfb
{
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // The server runs and has answered a client. A server that announced a
    // display but answers no client fails the test instead.
    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }
    // A new client connects and gets a reply to a request.
    bool answers() const;

    // Runs xdotool on this display; returns its standard output, trimmed.
    QString xdotool(const QStringList& arguments, int timeoutMs = 5000) const;
    // Visible windows whose title matches the pattern, owned by the process.
    QStringList visibleWindows(qint64 pid, const QString& titlePattern) const;
    // Waits until such a window shows; returns its id or "".
    QString waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 10000) const;
    // Waits until no such window shows.
    bool waitForNoWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 10000) const;
    // A window's place and size on the screen.
    QRect geometry(const QString& window) const;

    // Waits until the screen at this offset into the window shows something
    // other than the background: the program has drawn it where it stays.
    bool waitUntilDrawn(const QString& window, const QPoint& offset, const QColor& background,
                        int timeoutMs = 10000) const;
    // Waits until the window holds the keyboard focus.
    bool waitForFocus(const QString& window, int timeoutMs = 5000) const;
    // Activates the window through the window manager and waits until it holds the focus.
    bool activate(const QString& window) const;
    // Right-clicks at a place on the screen and waits until the process shows
    // a menu there; returns the menu's window or "".
    QString openMenuAt(qint64 pid, const QPoint& at, int timeoutMs = 5000) const;

    // A desktop to run on: a solid background colour, a window manager
    // (openbox) and a panel with a notification area (tint2). False when a
    // part is not installed; fails the test when one does not come up.
    bool startDesktop(const QColor& background);
    // The whole screen as a picture.
    QImage screenshot() const;
    // Part of the screen as the server holds it (no helper program, so cheap enough to poll).
    QImage grab(const QRect& area) const;
    // Runs a program on this display and waits for it.
    bool run(const QString& program, const QStringList& arguments) const;
    // Runs a program on this display (xprop, xwininfo) and returns its standard output.
    QString output(const QString& program, const QStringList& arguments) const;

private:
    struct Disconnect
    {
        void operator()(xcb_connection_t* connection) const;
    };
    using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

    // The caller's environment with DISPLAY set to this server.
    QProcessEnvironment environment() const;
    Connection connect() const;
    // The window owning the selection, or 0.
    unsigned selectionOwner(const char* selection) const;
    // Visible windows meeting xdotool search's criteria.
    QStringList search(const QStringList& criteria) const;
    // The ids of the process's visible windows, any title or none.
    QStringList shownWindows(qint64 pid) const;

    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_desktop;
    QString m_display;
    // Held for the fixture's life: the queries above go over it.
    Connection m_x;
};
