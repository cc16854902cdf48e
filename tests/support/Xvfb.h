#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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

private:
    QProcess m_server;
    QString m_display;
};
