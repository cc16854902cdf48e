#pragma once

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A private X server for whole-program tests, plus the few xdotool calls
// they need to find and drive real windows.
class Xvfb
{
public:
    Xvfb();
    ~Xvfb();
    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }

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

    // A desktop to run on: a solid background colour, a window manager
    // (openbox) and a panel with a notification area (tint2). False when a
    // part is not installed.
    bool startDesktop(const QColor& background);
    // The whole screen as a picture.
    QImage screenshot() const;
    // Runs a program on this display and waits for it.
    bool run(const QString& program, const QStringList& arguments) const;
    // Runs a program on this display (xprop, xwininfo) and returns its standard output.
    QString output(const QString& program, const QStringList& arguments) const;

private:
    // The caller's environment with DISPLAY set to this server.
    QProcessEnvironment environment() const;

    QProcess m_server;
    std::vector<std::unique_ptr<QProcess>> m_desktop;
    QString m_display;
};
