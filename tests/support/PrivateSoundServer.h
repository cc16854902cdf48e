#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PulseAudio server of the test's own: a null output that consumes sound in
// real time (no sound card), reached at a socket in a temporary folder, with
// its own home; ended with the fixture. Not running when PulseAudio is not
// installed.
class PrivateSoundServer
{
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // For PULSE_SERVER: "unix:" and the socket's path.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_address;
};
