/*
 * Starts pulseaudio as a child process with a script written into a temporary folder: a null sink
 * made the default, and a native-protocol socket in that same folder. The server gets its own
 * home, used as every XDG folder, so it stays apart from the user's sound setup. m_address, which
 * isRunning checks, is set only once the socket file exists; the destructor terminates the server
 * and kills it if it lingers.
 */
#include "PrivateSoundServer.h"

#include "Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

PrivateSoundServer::PrivateSoundServer()
{
    // Without pulseaudio or the temporary folder, m_address stays empty, so isRunning is false and
    // tests can skip.
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !m_dir.isValid())
        return;
    const QString socket = m_dir.filePath(QStringLiteral("native"));
    const QString script = m_dir.filePath(QStringLiteral("server.pa"));
    QFile pa(script);
    if (!pa.open(QIODevice::WriteOnly))
        return;
    // auth-anonymous lets clients connect without a cookie file.
    pa.write(QStringLiteral("load-module module-null-sink sink_name=lakri rate=44100\n"
                            "load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                            "set-default-sink lakri\n")
                 .arg(socket)
                 .toUtf8());
    pa.close();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    // The home folder is given owner-only access.
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home);
    // Any inherited PULSE_SERVER is dropped, so the child's environment names no other server.
    env.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(env);
    // Merged channels let the failure message below carry everything the server printed.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // -n: no default script, only ours; never ends on its own while the test runs.
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"),
                    QStringLiteral("-F"), script, QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--disallow-exit")});
    if (!m_server.waitForStarted(5000))
        return;
    // Waits up to 10 s for the socket or for the server to end; the state is checked again because
    // an ended server also stops the wait.
    if (!eventually([&] { return QFileInfo::exists(socket) || m_server.state() == QProcess::NotRunning; }, 10000) ||
        m_server.state() == QProcess::NotRunning) {
        ADD_FAILURE() << "PulseAudio did not start: " << m_server.readAll().toStdString();
        return;
    }
    m_address = QStringLiteral("unix:") + socket;
}

PrivateSoundServer::~PrivateSoundServer()
{
    // Also true when the server never started, so nothing is signalled.
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}
