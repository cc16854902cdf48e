#include "LocalSingleInstance.h"

#include "LockFile.h"
#include "Logging.h"
#include "PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QByteArray kActivate = "activate\n";
const QByteArray kAnswer = "ok\n";
constexpr int kListenCheckMs = 1000;
constexpr qint64 kMaxRequest = 64;

QString lockPath(const QString& folder)
{
    return folder + QStringLiteral("/lakri.lock");
}

// The user on the other end of a connected local socket, as the kernel saw it at connect time.
bool peerIsThisUser(qintptr descriptor, uid_t* seen = nullptr)
{
    struct ucred peer = {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    if (seen)
        *seen = peer.uid;
    return peer.uid == geteuid();
}

bool fitsSocketAddress(const QString& path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

void drop(QLocalSocket* peer)
{
    peer->abort();
    peer->deleteLater();
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    const struct passwd* entry = ::getpwuid(geteuid());
    return entry ? QFile::decodeName(entry->pw_dir) : QString();
}
} // namespace

LocalSingleInstance::LocalSingleInstance(const QString& folder, QObject* parent)
    : SingleInstance(parent), m_folder(folder.isEmpty() ? QString() : QDir(folder).absolutePath())
{
}

LocalSingleInstance::~LocalSingleInstance()
{
    // The listener (and its socket file) goes while the lock is still ours, so
    // it never removes the socket of a primary that started after us.
    delete m_server;
}

QString LocalSingleInstance::defaultRuntimeDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && PrivateFolder::isPrivate(runtime))
        return runtime;
    // No runtime folder of this user's alone (a session without one, or one
    // set up too open): a folder of our own under the user's cache folder.
    // Never the shared temporary folder, where another account could take the name first.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache)) {
        const QString home = homeFolder();
        cache = home.isEmpty() ? QString() : home + QStringLiteral("/.cache");
    }
    const QString folder = cache.isEmpty() ? QString() : cache + QStringLiteral("/lakri-run");
    if (PrivateFolder::ensure(folder))
        return folder;
    qCWarning(lcPlatform) << "no private folder for the single-instance lock: a second copy may start";
    return {};
}

qint64 LocalSingleInstance::runningPrimaryPid(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    FileDescriptor file;
    if (!LockFile::isHeld(lockPath(folder), &file))
        return 0;
    const qint64 pid = LockFile::readHolder(file.get()).pid;
    return pid > 0 ? pid : -1;
}

bool LocalSingleInstance::becomePrimary()
{
    if (m_lock.isValid())
        return true;
    if (!PrivateFolder::isPrivate(m_folder)) {
        qCWarning(lcPlatform) << "no private folder for the single-instance lock" << m_folder
                              << "- starting without it; a second copy may start";
        return true;
    }
    FileDescriptor lock = LockFile::open(lockPath(m_folder), 0600, true);
    if (!lock.isValid()) {
        qCWarning(lcPlatform) << "cannot open the single-instance lock" << lockPath(m_folder) << std::strerror(errno)
                              << "- starting without it";
        return true;
    }
    switch (LockFile::tryLock(lock.get())) {
    case LockFile::Try::Taken:
        break;
    case LockFile::Try::Busy:
        return false;
    case LockFile::Try::Failed:
        qCWarning(lcPlatform) << "cannot take the single-instance lock:" << std::strerror(errno)
                              << "- starting without it";
        return true;
    }
    // The process id is for people and "--check"; the lock itself is the flock.
    if (!LockFile::writeHolder(lock.get()))
        qCWarning(lcPlatform) << "cannot write the process id into the lock:" << std::strerror(errno);
    m_lock = std::move(lock);

    if (!fitsSocketAddress(socketPath())) {
        qCWarning(lcPlatform) << "the single-instance socket path is too long:" << socketPath()
                              << "- later starts cannot bring this one to the front";
        return true;
    }
    m_server = new QLocalServer(this);
    connect(m_server, &QLocalServer::newConnection, this, &LocalSingleInstance::acceptPeers);
    keepListening();
    // Qt closes a listener for good when accepting fails (too many open files,
    // say): look every second and open it again.
    m_watch = new QTimer(this);
    connect(m_watch, &QTimer::timeout, this, &LocalSingleInstance::keepListening);
    m_watch->start(kListenCheckMs);
    return true;
}

bool LocalSingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

QString LocalSingleInstance::socketPath() const
{
    return m_folder + QStringLiteral("/lakri.socket");
}

void LocalSingleInstance::keepListening()
{
    if (m_server->isListening())
        return;
    if (m_listener == Listener::Listening)
        qCWarning(lcPlatform) << "the single-instance listener stopped:" << m_server->errorString() << "- re-opening";
    // We hold the lock and the folder is ours alone: a socket file here is a dead primary's.
    QLocalServer::removeServer(socketPath());
    if (m_server->listen(socketPath())) {
        if (m_listener == Listener::Failing)
            qCInfo(lcPlatform) << "the single-instance listener is open again";
        m_listener = Listener::Listening;
    } else if (m_listener != Listener::Failing) {
        qCWarning(lcPlatform) << "cannot listen on" << socketPath() << m_server->errorString() << "- trying again";
        m_listener = Listener::Failing;
    }
}

void LocalSingleInstance::acceptPeers()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        uid_t uid = uid_t(-1);
        if (!peerIsThisUser(peer->socketDescriptor(), &uid)) {
            qCWarning(lcPlatform) << "refused a single-instance request from user" << uid;
            drop(peer);
            continue;
        }
        if (m_peers >= kMaxPeers) {
            drop(peer);
            continue;
        }
        ++m_peers;
        connect(peer, &QObject::destroyed, this, [this] { --m_peers; });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { serve(peer); });
        QTimer::singleShot(kPeerIdleMs, peer, [peer] { drop(peer); });
        if (peer->bytesAvailable() > 0)
            serve(peer);
    }
}

void LocalSingleInstance::serve(QLocalSocket* peer)
{
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > kMaxRequest)
            drop(peer);
        return;
    }
    const QByteArray request = peer->readLine(kMaxRequest);
    if (request != kActivate) {
        drop(peer);
        return;
    }
    peer->write(kAnswer);
    peer->disconnectFromServer(); // after the answer is out
    emit activationRequested();
}

bool LocalSingleInstance::activatePrimary()
{
    if (!PrivateFolder::isPrivate(m_folder) || !fitsSocketAddress(socketPath()))
        return false;
    // The primary may hold the lock a moment before it listens, or be busy
    // with other callers: keep trying until the time is up.
    const QDeadlineTimer deadline(m_answerWaitMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)))) {
            uid_t uid = uid_t(-1);
            if (!peerIsThisUser(socket.socketDescriptor(), &uid)) {
                qCWarning(lcPlatform) << "the single-instance socket belongs to user" << uid << "- not asking it";
                return false;
            }
            socket.write(kActivate);
            while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState &&
                   socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            }
            if (socket.canReadLine())
                return socket.readLine() == kAnswer;
        }
        QThread::msleep(50);
    }
    return false;
}
