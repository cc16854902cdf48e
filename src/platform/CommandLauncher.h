#pragma once

#include <QString>
#include <QStringList>

// Starts another program by name (looked up on PATH) with a fixed argument
// list, without waiting for it. Every command the program issues goes
// through here, so tests can record instead of run.
class CommandLauncher
{
public:
    virtual ~CommandLauncher() = default;
    // False when the program could not be started (not found, not executable).
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    // Why the last start failed, for the log.
    virtual QString lastError() const { return {}; }
};

class ProcessLauncher final : public CommandLauncher
{
public:
    bool start(const QString& program, const QStringList& arguments) override;
    QString lastError() const override { return m_lastError; }

private:
    QString m_lastError;
};
