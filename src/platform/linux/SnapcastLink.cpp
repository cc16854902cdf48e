/*
 * Connects to a Snapcast server's stream source, either a FIFO or a TCP host:port, and writes PCM
 * into it without blocking past the caller's deadlines. open runs dropIfGone first, so a link
 * whose server end has vanished is reopened against the server as it is now. openFifo and openTcp
 * either set m_fd or record why() through fail, which also closes the link. write sends whole
 * buffers and waits with poll for room. For a FIFO, unread and drain look at and empty the bytes
 * the server has not yet taken.
 */
#include "SnapcastLink.h"

#include "Logging.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {
// A connection is given at least this long, even when the caller would not wait.
constexpr milliseconds kConnectWait{200};

int remainingMs(steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    // Clamped at zero, so a past deadline makes poll look only once; a negative timeout would make
    // it wait without end.
    return left > 0 ? int(left) : 0;
}

// Waits until fd can take more; false at the deadline or on an error or hang-up.
bool waitWritable(int fd, steady_clock::time_point deadline)
{
    for (;;) {
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        return (entry.revents & POLLOUT) != 0;
    }
}
} // namespace

bool SnapcastLink::fail(const QString& why, int error)
{
    // With an error such as ECONNREFUSED, the system's message is added in parentheses; an error
    // of 0 leaves the text bare. Closing here means a failed link is never left half open.
    m_why = error != 0 ? QStringLiteral("%1 (%2)").arg(why, QString::fromLocal8Bit(std::strerror(error))) : why;
    close();
    return false;
}

void SnapcastLink::blockBrokenPipeSignal()
{
    sigset_t broken;
    sigemptyset(&broken);
    // pthread_sigmask affects only the calling thread, so each thread that writes calls this
    // itself.
    sigaddset(&broken, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &broken, nullptr);
}

bool SnapcastLink::open(milliseconds wait)
{
    // Checked first, so a stale descriptor is not taken for an open link.
    dropIfGone();
    if (isOpen())
        return true;
    return m_target.isTcp() ? openTcp(wait) : openFifo(wait);
}

void SnapcastLink::dropIfGone()
{
    if (!isOpen())
        return;
    if (!m_target.isTcp()) {
        // A FIFO removed or made anew (a server started again) is opened again.
        struct stat info = {};
        // A failed stat, or an inode different from the one opened, means the path no longer names
        // the FIFO this link holds.
        if (::stat(QFile::encodeName(m_target.address).constData(), &info) != 0 || info.st_ino != m_inode)
            close();
        return;
    }
    // The server never writes into its source: anything but "writable" means its end is gone.
    pollfd entry{m_fd.get(), short(m_target.isTcp() ? POLLIN | POLLRDHUP : 0), 0};
    // With a zero timeout, poll only looks at the present state.
    if (::poll(&entry, 1, 0) > 0 && (entry.revents & (POLLERR | POLLHUP | POLLIN | POLLRDHUP)) != 0)
        close();
}

bool SnapcastLink::openFifo(milliseconds wait)
{
    const QByteArray path = QFile::encodeName(m_target.address);
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return fail(
            QStringLiteral("pipa Snapcast \"%1\" tidak ada: server Snapcast tidak berjalan").arg(m_target.address),
            errno);
    if (!S_ISFIFO(info.st_mode))
        return fail(QStringLiteral("\"%1\" bukan pipa (FIFO)").arg(m_target.address), 0);
    if (!m_probeOnly) {
        // Opening a FIFO with O_RDWR succeeds even with no reader. Because this end also reads,
        // the server never finds it without a writer. The inode is kept for dropIfGone.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return fail(QStringLiteral("pipa Snapcast \"%1\" tidak dapat dibuka").arg(m_target.address), errno);
        m_fd = FileDescriptor(fd);
        m_inode = info.st_ino;
        return true;
    }
    // A server that found the FIFO without a writer closes it and opens it
    // again a while later: ENXIO (no reader) is tried again until the deadline.
    const auto deadline = steady_clock::now() + wait;
    // With a wait of 0 this is a single try; kOpenWait gives 2.5 seconds of retries, 2 ms apart.
    for (;;) {
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_fd = FileDescriptor(fd);
            return true;
        }
        if (errno != ENXIO)
            return fail(QStringLiteral("pipa Snapcast \"%1\" tidak dapat dibuka").arg(m_target.address), errno);
        if (steady_clock::now() >= deadline)
            return fail(QStringLiteral("server Snapcast tidak membaca pipa \"%1\"").arg(m_target.address), ENXIO);
        QThread::msleep(2);
    }
}

bool SnapcastLink::openTcp(milliseconds wait)
{
    // Split at the last colon, so "host:4953" gives the host and port 4953. No colon (-1) or
    // nothing before it (0) is refused.
    const int colon = int(m_target.address.lastIndexOf(QLatin1Char(':')));
    const QByteArray host = m_target.address.left(colon).toUtf8();
    const QByteArray port = m_target.address.mid(colon + 1).toUtf8();
    if (colon <= 0 || port.isEmpty())
        return fail(QStringLiteral("alamat Snapcast \"%1\" bukan host:port").arg(m_target.address), 0);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return fail(QStringLiteral("alamat server Snapcast \"%1\" tidak dikenal").arg(m_target.address), 0);
    // Holds the last failure seen, which is reported if no address connects.
    int error = ECONNREFUSED;
    for (addrinfo* at = found; at && !isOpen(); at = at->ai_next) {
        FileDescriptor fd(::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol));
        if (!fd.isValid()) {
            error = errno;
            continue;
        }
        // A non-blocking connect usually returns EINPROGRESS; its outcome is known once the socket
        // becomes writable.
        if (::connect(fd.get(), at->ai_addr, at->ai_addrlen) != 0 && errno != EINPROGRESS) {
            error = errno;
            continue;
        }
        if (!waitWritable(fd.get(), steady_clock::now() + std::max(wait, kConnectWait))) {
            error = ETIMEDOUT;
            continue;
        }
        socklen_t length = sizeof(error);
        // SO_ERROR holds the result of the connect. A nonzero value is left in error for the
        // message, and the next address is tried.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            continue;
        m_fd = std::move(fd);
    }
    ::freeaddrinfo(found);
    if (!isOpen())
        return fail(QStringLiteral("server Snapcast di %1 tidak dapat dihubungi").arg(m_target.address), error);
    return true;
}

qint64 SnapcastLink::unread() const
{
    int bytes = 0;
    // FIONREAD counts the bytes in the pipe not yet read. It gives 0 for TCP, for a closed link,
    // or when the ioctl fails.
    if (!isOpen() || m_target.isTcp() || ::ioctl(m_fd.get(), FIONREAD, &bytes) != 0)
        return 0;
    return bytes;
}

void SnapcastLink::failNotReading()
{
    // The link stays open: a server that starts again reads it from then on.
    m_why = QStringLiteral("server Snapcast tidak membaca pipa \"%1\"").arg(m_target.address);
}

void SnapcastLink::drain()
{
    if (!isOpen() || m_target.isTcp())
        return;
    char buffer[16384];
    // Reading from this link's own non-blocking end, opened with O_RDWR, empties the pipe. The
    // loop ends when read returns 0 or fails with EAGAIN.
    while (::read(m_fd.get(), buffer, sizeof buffer) > 0) {
    }
}

bool SnapcastLink::write(const char* data, qint64 size, steady_clock::time_point deadline)
{
    // A closed link is opened first, with the default wait of kOpenWait.
    if (!isOpen() && !open())
        return false;
    while (size > 0) {
        // MSG_NOSIGNAL: a server gone is an error here, never a SIGPIPE.
        const ssize_t written = m_target.isTcp() ? ::send(m_fd.get(), data, size_t(size), MSG_NOSIGNAL)
                                                 : ::write(m_fd.get(), data, size_t(size));
        // After a partial write, the pointer and size move on and the loop goes round until all
        // the bytes are out.
        if (written > 0) {
            data += written;
            size -= written;
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        // The pipe or the send buffer is full, so the write waits for room until the caller's
        // deadline.
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitWritable(m_fd.get(), deadline))
                return fail(QStringLiteral("server Snapcast tidak membaca suaranya"), 0);
            continue;
        }
        const int error = errno;
        if (error == EPIPE) {
            // The SIGPIPE this write raised waits, blocked, on this thread: taken here.
            sigset_t broken;
            sigemptyset(&broken);
            sigaddset(&broken, SIGPIPE);
            const timespec now = {0, 0};
            ::sigtimedwait(&broken, nullptr, &now);
        }
        return fail(QStringLiteral("server Snapcast berhenti menerima suara"), error);
    }
    return true;
}
