/*
 * Turns SIGTERM and SIGINT into a Qt signal through a self-pipe. The handler writes the signal
 * number as one byte to a non-blocking pipe. A socket notifier on the read end then emits
 * received() for each byte inside the event loop. The write end sits in a global so the handler
 * can reach it, and destruction clears it and restores default handling.
 */
#include "TerminationSignals.h"

#include "Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe's writing end, for the handler; -1 while no watcher lives.
volatile sig_atomic_t g_writeEnd = -1;

void onSignal(int number)
{
    // errno is saved and restored because the write inside the handler may change it under the
    // interrupted code.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    if (g_writeEnd >= 0) [[maybe_unused]]
        const auto ignored = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

constexpr int kCaught[] = {SIGTERM, SIGINT};
} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    int ends[2] = {-1, -1};
    // With O_NONBLOCK, a full pipe makes the handler's write fail instead of blocking, and the
    // reader loop stops when the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcPlatform) << "cannot watch for SIGTERM:" << std::strerror(errno) << "- a stop ends at once";
        return;
    }
    m_read = FileDescriptor(ends[0]);
    m_write = FileDescriptor(ends[1]);
    // Published before the handlers are installed, so a signal that arrives right after
    // installation finds a pipe.
    g_writeEnd = m_write.get();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume.
    action.sa_flags = SA_RESTART;
    for (const int number : kCaught)
        ::sigaction(number, &action, nullptr);
    m_notifier = new QSocketNotifier(m_read.get(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(m_read.get(), &byte, 1) == 1)
            emit received(byte);
    });
}

TerminationSignals::~TerminationSignals()
{
    // With no notifier, the constructor returned before installing any handler, so there is
    // nothing to undo.
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kCaught)
        ::sigaction(number, &action, nullptr);
    g_writeEnd = -1;
}
