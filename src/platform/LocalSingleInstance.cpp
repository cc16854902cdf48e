#include "LocalSingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
constexpr int kAnswerWaitMs = 3000;

QString socketNameFor(const QString& lockPath)
{
    // The lock's place names the instance, so separate users or test sandboxes
    // never meet on one socket.
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("lakri-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
}
} // namespace

LocalSingleInstance::LocalSingleInstance(const QString& runtimeDir, QObject* parent)
    : SingleInstance(parent),
      m_socketName(socketNameFor(QDir(runtimeDir).absoluteFilePath(QStringLiteral("lakri.lock")))),
      m_lock(QDir(runtimeDir).absoluteFilePath(QStringLiteral("lakri.lock")))
{
    QDir().mkpath(runtimeDir);
    m_lock.setStaleLockTime(0); // only a dead holder makes the lock stale, never its age
}

LocalSingleInstance::~LocalSingleInstance() = default;

QString LocalSingleInstance::defaultRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir(QDir::tempPath()).absoluteFilePath(QStringLiteral("lakri-%1").arg(getuid()));
}

qint64 LocalSingleInstance::runningPrimaryPid(const QString& runtimeDir)
{
    QLockFile lock(QDir(runtimeDir).absoluteFilePath(QStringLiteral("lakri.lock")));
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return 0;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return 0;
    // A lock left by a killed holder names a process that is gone.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM ? pid : 0;
}

bool LocalSingleInstance::becomePrimary()
{
    if (!m_lock.tryLock(0))
        return false;
    listen();
    return true;
}

void LocalSingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(m_socketName))
        return; // without the socket the program still runs; later starts just cannot raise it
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->readAll().contains(kActivate.trimmed()))
                    return;
                peer->write("ok\n");
                peer->flush();
                emit activationRequested();
            });
        }
    });
}

bool LocalSingleInstance::activatePrimary()
{
    // The primary may hold the lock a moment before it listens: keep trying briefly.
    QDeadlineTimer deadline(kAnswerWaitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(m_socketName);
        if (socket.waitForConnected(200)) {
            socket.write(kActivate);
            socket.flush();
            if (socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
                return socket.readAll().startsWith("ok");
            return false;
        }
        QThread::msleep(50);
    }
    return false;
}
