#pragma once

#include "FileDescriptor.h"
#include "SingleInstance.h"

#include <QString>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Single-instance guard for Linux, kept in a folder only this user can enter.
// The lock is a flock (LockFile) on "lakri.lock": the kernel drops it when its holder
// dies, so neither a killed holder nor whatever the file contains can fool it.
// The "come to the front" request goes over the socket "lakri.socket" beside
// it; both ends check that the other is this same user.
class LocalSingleInstance final : public SingleInstance
{
    Q_OBJECT
public:
    // folder: a private folder of this user (defaultRuntimeDir()). Without
    // one the guard is best effort: every start becomes primary.
    explicit LocalSingleInstance(const QString& folder, QObject* parent = nullptr);
    ~LocalSingleInstance() override;

    bool becomePrimary() override;
    // Waits answerWaitMs at most, however the primary behaves.
    bool activatePrimary() override;
    void setAnswerWaitMs(int ms) { m_answerWaitMs = ms; }

    // The primary takes requests from later starts at this moment.
    bool isListening() const;

    // $XDG_RUNTIME_DIR when it is this user's alone; otherwise the folder
    // "lakri-run" under the user's cache folder, made private. Empty (and
    // warned) when neither can be had.
    static QString defaultRuntimeDir();
    // The process id written by the primary instance that holds the lock in
    // folder; 0 when nobody holds it, -1 when it is held but the id unreadable.
    static qint64 runningPrimaryPid(const QString& folder);

    // At most this many later starts are served at once; each gets this long
    // to send its request.
    static constexpr int kMaxPeers = 4;
    static constexpr int kPeerIdleMs = 1000;

private:
    void keepListening();
    void acceptPeers();
    void serve(QLocalSocket* peer);
    QString socketPath() const;

    QString m_folder;
    FileDescriptor m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_watch = nullptr;
    // Long enough for a primary that has just started on a slow computer to reach its event loop.
    int m_answerWaitMs = 5000;
    int m_peers = 0;
    enum class Listener
    {
        NotYet,
        Listening,
        Failing
    } m_listener = Listener::NotYet;
};
