#pragma once

#include "SingleInstance.h"

#include <QLockFile>
#include <QString>

#include <memory>

class QLocalServer;

// Single-instance guard for Linux: a per-user lock file decides who is
// primary (a killed holder is detected as stale), and a socket in the
// abstract namespace carries the "come to the front" request. Abstract
// sockets vanish with their owner and cannot be taken over by a later
// process while the owner lives.
class LocalSingleInstance final : public SingleInstance
{
    Q_OBJECT
public:
    // runtimeDir: the per-user folder that holds the lock (XDG_RUNTIME_DIR).
    explicit LocalSingleInstance(const QString& runtimeDir, QObject* parent = nullptr);
    ~LocalSingleInstance() override;

    bool becomePrimary() override;
    bool activatePrimary() override;

    static QString defaultRuntimeDir();
    // The process id of the primary instance holding the lock in runtimeDir,
    // read without taking the lock; 0 when none lives.
    static qint64 runningPrimaryPid(const QString& runtimeDir);

private:
    void listen();

    QString m_socketName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
