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
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
};

class ProcessLauncher final : public CommandLauncher
{
public:
    bool start(const QString& program, const QStringList& arguments) override;
};
