#pragma once

#include "BellLock.h"
#include "StartupEntry.h"

#include <QString>

#include <functional>
#include <optional>

// What `lakri --check` needs to know of the computer beyond the schedule.
// Every answer is read without privileges and without changing anything.
class SystemFacts
{
public:
    virtual ~SystemFacts() = default;

    enum class ClockSync
    {
        Synchronised,
        NotSynchronised,
        Unknown
    };
    // The kernel's view: is the clock kept in step with a time server?
    virtual ClockSync clockSync() const = 0;
    // The locale the weekday names come from (LC_ALL, else LC_TIME, else LANG).
    virtual QString timeLocale() const = 0;
    // An audio output the bells can ring through; which names it (e.g. "pulsesink").
    virtual bool audioOutput(QString& which) = 0;
    // The process id of the Lakri running for this user; 0 when none runs.
    virtual qint64 runningPid() const = 0;
    // What the desktop's autostart entry would start: this program, another, or nothing.
    virtual StartupEntry::Inspection startsWithDesktop() const = 0;
    // The copy that rings the schedule's bells (this user's or another's); none when no copy does.
    virtual std::optional<BellRinger> bellRinger() const = 0;
    // The power-off command can be found.
    virtual bool powerOffCommandFound(const QString& program) const = 0;

    // A network output the bells are sent to, and whether it takes them now.
    struct NetworkOutput
    {
        QString name;  // "Snapcast"
        QString where; // its address and format, as the user would recognise them
        qint64 leadMs = 0;
        bool reachable = false;
        QString why; // when not reachable, in Indonesian
    };
    // None when the bells ring only on this computer's output.
    virtual std::optional<NetworkOutput> networkOutput() { return std::nullopt; }
};

// The facts of this Linux computer: adjtimex for the clock, the sound stack
// the bells use for the output, the single-instance lock (read, never taken)
// for a running Lakri, the bell lock beside the schedule (read, never taken)
// for the copy that rings, the autostart entry.
class LinuxSystemFacts final : public SystemFacts
{
public:
    LinuxSystemFacts(QString soundSink, QString runtimeDir, QString schedulePath, StartupEntry& autostart);

    ClockSync clockSync() const override;
    QString timeLocale() const override;
    bool audioOutput(QString& which) override;
    qint64 runningPid() const override;
    StartupEntry::Inspection startsWithDesktop() const override;
    std::optional<BellRinger> bellRinger() const override;
    bool powerOffCommandFound(const QString& program) const override;
    std::optional<NetworkOutput> networkOutput() override;
    // The bells go to a network output (the settings chose it): this looks at it.
    void setNetworkOutput(std::function<NetworkOutput()> look) { m_networkOutput = std::move(look); }

    // How long an output may take to open and play a moment of silence.
    static constexpr int kAudioWaitMs = 5000;

private:
    QString m_soundSink;
    QString m_runtimeDir;
    QString m_schedulePath;
    StartupEntry& m_autostart;
    std::function<NetworkOutput()> m_networkOutput;
};
