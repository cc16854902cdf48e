#pragma once

#include "FileDescriptor.h"

#include <QObject>

class QSocketNotifier;

// SIGTERM (systemd's stop) and SIGINT (Ctrl+C) handed to the event loop
// instead of ending the process where it stands, so the program ends as after
// any other request: the journal says so and files are closed. One per
// process; the handler only writes a byte into a pipe.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be caught (they then end the process as usual).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void received(int number);

private:
    FileDescriptor m_read;
    FileDescriptor m_write;
    QSocketNotifier* m_notifier = nullptr;
};
