/*
 * Runs the built program as a separate process from a copy of its folder, with an environment that
 * gives it a private home and XDG folders and no display unless a test supplies one. The
 * constructor copies the program, builds the environment and writes settings that send sound to a
 * null sink. start, startWith and launch all end in launch, which keeps each QProcess so the
 * destructor can kill whatever is still running. audioAfter measures, from a file the sound output
 * writes, when sound first arrives after a given moment.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

#ifndef LAKRI_PROGRAM_FOLDER
#error "LAKRI_PROGRAM_FOLDER must name the built program folder"
#endif

namespace {
// Recursive; with withSchedule false, any file named Lakri.db3 at any depth is skipped. Owner
// write is added so the copies can be changed even when the built files are read-only.
void copyTree(const QString& from, const QString& to, bool withSchedule)
{
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir()) {
            copyTree(entry.filePath(), target, withSchedule);
        } else if (withSchedule || entry.fileName() != QLatin1String("Lakri.db3")) {
            QFile::copy(entry.filePath(), target);
            QFile::setPermissions(target, entry.permissions() | QFile::WriteOwner);
        }
    }
}
} // namespace

QString ProgramRun::builtProgramFolder()
{
    return QStringLiteral(LAKRI_PROGRAM_FOLDER);
}

// Each variable gets its own owner-only subfolder named after it: home /h gives
// XDG_CONFIG_HOME=/h/XDG_CONFIG_HOME. XDG_CONFIG_DIRS points at /h/etc-xdg, which is not created
// here.
QProcessEnvironment ProgramRun::otherUser(const QString& home) const
{
    QProcessEnvironment env = m_env;
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString sub = home + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(sub);
        QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), sub);
    }
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QStringLiteral("/etc-xdg"));
    return env;
}

ProgramRun::ProgramRun(bool withSchedule) : m_env(QProcessEnvironment::systemEnvironment())
{
    copyTree(builtProgramFolder(), m_dir.path(), withSchedule);
    m_env = otherUser(m_home.path());
    // With no display variables and the offscreen platform, the program shows no window anywhere
    // by default.
    m_env.remove(QStringLiteral("DISPLAY"));
    m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Sound goes nowhere unless a test asks for it: no test hangs on this machine's audio stack.
    writeSettings({{QStringLiteral("SoundSink"), QStringLiteral("fakesink sync=true")}});
}

void ProgramRun::writeSettings(const QJsonObject& config)
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QFile file(settingsPath());
    // The whole file is replaced each time, so a later call drops the keys an earlier one set; the
    // keys sit under "Config".
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("Config"), config}}).toJson());
}

ProgramRun::~ProgramRun()
{
    // Processes are killed, not asked to quit, and waited on for up to 3 s each, so none outlives
    // the test.
    for (auto& process : m_processes) {
        if (isRunning(*process)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
}

QString ProgramRun::settingsPath() const
{
    // Follows m_env's XDG_CONFIG_HOME, so it matches where a program started with m_env looks; the
    // constructor writes here only after otherUser has set it.
    return m_env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Lakri/settings.json");
}

QProcess& ProgramRun::start(const QString& display, bool keepErrors)
{
    QProcessEnvironment env = m_env;
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
        // Without QT_QPA_PLATFORM, Qt picks its default platform for the given display instead of
        // offscreen.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    }
    return startWith(env, keepErrors);
}

QProcess& ProgramRun::startWith(const QProcessEnvironment& env, bool keepErrors)
{
    return launch(programPath(), env, keepErrors);
}

QProcess& ProgramRun::launch(const QString& program, const QProcessEnvironment& env, bool keepErrors)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    // With keepErrors, stderr stays readable from the QProcess; otherwise it goes to the test's
    // own stderr.
    process->setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    process->start(program, {});
    process->waitForStarted(5000);
    // Held through unique_ptr, so returned references stay valid as the list grows; a process that
    // failed to start is kept too.
    m_processes.push_back(std::move(process));
    return *m_processes.back();
}

qint64 ProgramRun::audioAfter(QProcess& program, const QString& audio, const QDateTime& boundary)
{
    // Sleeps until 150 ms before the boundary; audio written earlier is ignored because reading
    // starts at the file's size at that point.
    while (QDateTime::currentDateTime() < boundary.addMSecs(-150) && isRunning(program))
        QThread::msleep(5);
    // Only sound counts: the output's warm-up writes pure silence (zero bytes),
    // and on a slow start it can land just before a bell.
    QFile file(audio);
    qint64 read = QFileInfo(audio).size();
    const QDateTime giveUp = boundary.addSecs(2);
    // Polls every 5 ms until 2 s past the boundary or until the program ends.
    while (QDateTime::currentDateTime() < giveUp && isRunning(program)) {
        if (QFileInfo(audio).size() > read && (file.isOpen() || file.open(QIODevice::ReadOnly))) {
            file.seek(read);
            const QByteArray added = file.readAll();
            read += added.size();
            // Any non-zero byte counts as sound. The result is milliseconds from the boundary:
            // seen 40 ms after gives 40, seen 100 ms before gives -100.
            if (added.count('\0') < added.size())
                return boundary.msecsTo(QDateTime::currentDateTime());
        }
        QThread::msleep(5);
    }
    // No sound by 2 s past the boundary, or the program ended first.
    return -1;
}
