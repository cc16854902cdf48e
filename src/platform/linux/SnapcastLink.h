#pragma once

#include "FileDescriptor.h"
#include "SnapcastTarget.h"

#include <QString>

#include <chrono>

// The open way into the Snapcast server's stream source: a FIFO opened for
// writing without blocking, or a TCP connection. Kept open between bells, so
// the server sees an idle stream rather than an end. Every call may wait (up
// to its deadline) and belongs on a thread that no bell waits for.
class SnapcastLink
{
public:
    explicit SnapcastLink(SnapcastTarget target) : m_target(std::move(target)) {}

    // Opens the link unless it is open; false with why() when the server does
    // not read the source (FIFO without a reader, connection refused, …).
    bool open();
    bool isOpen() const { return m_fd.isValid(); }
    void close() { m_fd = FileDescriptor(); }
    // Writes all of data, waiting for room until deadline; false with why()
    // when the server went away (the link is closed) or did not read in time.
    bool write(const char* data, qint64 size, std::chrono::steady_clock::time_point deadline);
    // A FIFO's reader gone raises SIGPIPE on the writing thread: that thread
    // calls this first, so the write fails with EPIPE instead.
    static void blockBrokenPipeSignal();
    // Why the last open or write failed, in Indonesian.
    QString why() const { return m_why; }

    // How long a server that reopens its FIFO (after the last writer went) is waited for.
    static constexpr std::chrono::milliseconds kOpenWait{400};

private:
    bool openFifo();
    bool openTcp();
    bool fail(const QString& why, int error);

    SnapcastTarget m_target;
    FileDescriptor m_fd;
    QString m_why;
};
