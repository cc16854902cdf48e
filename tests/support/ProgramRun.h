#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A copy of the built program folder in a temporary place, with its own
// home and settings, from which the real binary is started.
class ProgramRun
{
public:
    // withSchedule: copy the shipped Lakri.db3 too.
    explicit ProgramRun(bool withSchedule = true);
    ~ProgramRun();

    QString dir() const { return m_dir.path(); }
    QString programPath() const { return m_dir.filePath(QStringLiteral("lakri")); }
    // The bell box, the headless program beside it.
    QString bellBoxPath() const { return m_dir.filePath(QStringLiteral("lakri-bel")); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("Lakri.db3")); }
    QString settingsPath() const;
    QProcessEnvironment& environment() { return m_env; }

    // Starts one more instance of the program; it is killed when the run ends.
    // keepErrors: its error output is kept for the test to read instead of passed on.
    QProcess& start(const QString& display = {}, bool keepErrors = false);
    // Starts one more instance with this environment instead (another user's home, say).
    QProcess& startWith(const QProcessEnvironment& env, bool keepErrors = false);
    // Starts the bell box of this folder with the run's environment.
    QProcess& startBellBox(bool keepErrors = false) { return launch(bellBoxPath(), m_env, keepErrors); }
    // The environment of another user of the same program folder: a home and XDG folders of its own under home.
    QProcessEnvironment otherUser(const QString& home) const;
    // Writes the settings file (section Config) afresh.
    void writeSettings(const QJsonObject& config);
    // Waits until boundary, then for the audio file the program records into to
    // grow by anything but silence; the delay after the boundary in ms, or -1 (none within 2 s, or the program ended).
    static qint64 audioAfter(QProcess& program, const QString& audio, const QDateTime& boundary);
    // Reaps the process first when it has ended, so the answer is current.
    static bool isRunning(QProcess& process)
    {
        return process.state() != QProcess::NotRunning && !process.waitForFinished(0);
    }

    static QString builtProgramFolder();

private:
    QProcess& launch(const QString& program, const QProcessEnvironment& env, bool keepErrors);

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
