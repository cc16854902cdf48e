/*
 * Forks a child that takes an exclusive flock on lakri.lock in the folder, writes the test's
 * content into it and, when asked, binds and listens on lakri.socket without ever accepting. The
 * child then writes one byte to a pipe and pauses until it is killed. The parent blocks on that
 * byte, so isHolding is true only once the lock is really held; kill ends the child and reaps it.
 */
#include "LockHolder.h"

#include <QFile>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const QString& folder, const QByteArray& content, bool listens)
{
    // Everything the child needs is prepared here: after fork() it only makes system calls.
    const QByteArray lockPath = QFile::encodeName(folder + QStringLiteral("/lakri.lock"));
    const QByteArray socketPath = QFile::encodeName(folder + QStringLiteral("/lakri.socket"));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address was zeroed and at most size minus one bytes are copied, so sun_path stays
    // terminated; a longer path is cut short.
    std::strncpy(address.sun_path, socketPath.constData(), sizeof(address.sun_path) - 1);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    m_pid = ::fork();
    // When fork fails m_pid is -1, and the && below sets m_holding to false without reading.
    if (m_pid == 0) {
        ::close(ready[0]);
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0600);
        // Distinct exit codes 1 to 3 tell which step failed; any early exit closes the write end,
        // so the parent's read returns 0 and m_holding stays false.
        if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0 || ::ftruncate(lock, 0) != 0 ||
            ::write(lock, content.constData(), size_t(content.size())) != content.size())
            ::_exit(1);
        if (listens) {
            ::unlink(address.sun_path);
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (server < 0 || ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(server, 8) != 0)
                ::_exit(2);
        }
        if (::write(ready[1], "!", 1) != 1)
            ::_exit(3);
        // pause keeps the lock and the listening socket open until a signal ends the child.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // The read blocks until the child either sends its byte or exits.
    m_holding = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    kill();
}

void LockHolder::signal(int number) const
{
    if (m_pid > 0)
        ::kill(m_pid, number);
}

void LockHolder::kill()
{
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Reset so a second call, such as the destructor's after an explicit kill, does nothing.
    m_pid = -1;
    m_holding = false;
}
