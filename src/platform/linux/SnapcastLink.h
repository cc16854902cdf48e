#pragma once

#include "FileDescriptor.h"
#include "SnapcastTarget.h"

#include <QString>

#include <chrono>

#include <sys/types.h>

// The open way into the Snapcast server's stream source: a FIFO opened for
// writing without blocking, or a TCP connection. Kept open between bells, so
// the server sees an idle stream rather than an end. Every call may wait (up
// to its deadline) and belongs on a thread that no bell waits for.
class SnapcastLink
{
public:
    // probeOnly: a FIFO is opened for writing alone, so the open itself says
    // whether anyone reads it (`lakri --check`); otherwise it is opened for
    // reading too, so the server never finds it without a writer: a server
    // that once saw its end reopens it only many seconds later.
    explicit SnapcastLink(SnapcastTarget target, bool probeOnly = false)
        : m_target(std::move(target)), m_probeOnly(probeOnly)
    {
    }

    // Opens the link unless it is open; false with why() when the server does
    // not read the source (FIFO without a reader, connection refused, …).
    bool open(std::chrono::milliseconds wait = kOpenWait);
    bool isOpen() const { return m_fd.isValid(); }
    // Closes the link when the server's end has gone (a FIFO without a reader,
    // a connection closed), so the next open finds the server as it is now.
    void dropIfGone();
    void close() { m_fd = FileDescriptor(); }
    // Writes all of data, waiting for room until deadline; false with why()
    // when the server went away (the link is closed) or did not read in time.
    bool write(const char* data, qint64 size, std::chrono::steady_clock::time_point deadline);
    // A FIFO's reader gone raises SIGPIPE on the writing thread: that thread
    // calls this first, so the write fails with EPIPE instead.
    static void blockBrokenPipeSignal();
    // A FIFO's bytes not read yet (by the server); 0 for TCP.
    qint64 unread() const;
    // Records that the server does not read the FIFO (why()).
    void failNotReading();
    // Throws away what the server did not read (it would play late once it reads again).
    void drain();
    // Why the last open or write failed, in Indonesian.
    QString why() const { return m_why; }

    // How long a server is waited for: one that reads an empty FIFO opens it
    // again only every second or two after the last writer went.
    static constexpr std::chrono::milliseconds kOpenWait{2500};

private:
    bool openFifo(std::chrono::milliseconds wait);
    bool openTcp(std::chrono::milliseconds wait);
    bool fail(const QString& why, int error);

    SnapcastTarget m_target;
    bool m_probeOnly;
    FileDescriptor m_fd;
    ino_t m_inode = 0;
    QString m_why;
};
