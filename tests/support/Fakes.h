#pragma once

#include "platform/BellLock.h"
#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/LocaleInfo.h"
#include "platform/SingleInstance.h"
#include "platform/SoundDevice.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "Printers.h"
#include "shell/ProgramEnd.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

// A clock that stands still until the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(7, 0, 0))) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

// Indonesian day names in title case, as the regional setting spells them.
class FakeLocale final : public LocaleInfo
{
public:
    QString longDayName(int dayOfWeek) const override;
    QString dateText(const QDate& date) const override { return date.toString(QStringLiteral("dd/MM/yyyy")); }
    QString timeText(const QTime& time) const override { return time.toString(QStringLiteral("HH.mm.ss")); }
};

struct LaunchedCommand
{
    QString program;
    QStringList arguments;
};

// Records what would have been started; starts nothing.
class RecordingLauncher final : public CommandLauncher
{
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        commands.append({program, arguments});
        return succeeds;
    }
    QString lastError() const override { return succeeds ? QString() : QStringLiteral("No such file or directory"); }
    QList<LaunchedCommand> commands;
    bool succeeds = true;
};

// A single-instance guard whose answers the test chooses.
class FakeSingleInstance final : public SingleInstance
{
public:
    bool primary = true;
    bool primaryAnswers = true;
    // The running copy ends while it is being asked (it was closing).
    bool primaryEndsWhenAsked = false;
    int activationsSent = 0;
    bool becomePrimary() override { return primary; }
    bool activatePrimary() override
    {
        ++activationsSent;
        if (primaryEndsWhenAsked)
            primary = true;
        return primaryAnswers && !primaryEndsWhenAsked;
    }
    void requestActivation() { emit activationRequested(); }
};

// A bell lock whose holder the test chooses: free means this copy takes it.
class FakeBellLock final : public BellLock
{
public:
    bool tryRing() override
    {
        ++tries;
        return free;
    }
    BellRinger ringer() const override { return other; }

    bool free = true;
    BellRinger other{4321, QStringLiteral("guru")};
    int tries = 0;
};

// A sound device that plays nothing and keeps a log; length and position
// are set by the test.
class RecordingSoundDevice final : public SoundDevice
{
public:
    void play(const QString& path) override
    {
        plays << path;
        openPath = path;
        position = 0;
    }
    void stop() override
    {
        ++stops;
        openPath.clear();
    }
    qint64 lengthMs(const QString& path) override
    {
        if (openPath.isEmpty())
            openPath = path;
        return length;
    }
    qint64 positionMs(const QString& path) override
    {
        if (openPath.isEmpty())
            openPath = path;
        return position;
    }
    void prepare(const QString& path) override { prepares << path; }
    void expect(const QStringList& paths) override { expected = paths; }
    qint64 leadMs() const override { return lead; }
    void playAhead(const QString& path, const QDateTime& due) override { aheads.append({path, due}); }
    // Lets the open sound run to its end.
    void finish() { position = length; }

    QStringList plays;
    QStringList prepares;
    QStringList expected;
    QList<std::pair<QString, QDateTime>> aheads;
    QString openPath;
    int stops = 0;
    qint64 length = 3000;
    qint64 position = 0;
    qint64 lead = 0; // a local output's: none
};

// Records the end instead of stopping the test's event loop.
class RecordingProgramEnd final : public ProgramEnd
{
public:
    using ProgramEnd::ProgramEnd;

protected:
    void stopEventLoop() override {}
};

// The computer as the test says it is (`lakri --check`'s facts): by default
// everything well, this user's copy 4242 ringing and starting with the desktop.
class FakeSystemFacts final : public SystemFacts
{
public:
    ClockSync clockSync() const override { return sync; }
    QString timeLocale() const override { return QStringLiteral("id_ID.UTF-8"); }
    bool audioOutput(QString& which) override
    {
        which = QStringLiteral("pulsesink");
        return output;
    }
    qint64 runningPid() const override { return pid; }
    StartupEntry::Inspection startsWithDesktop() const override { return autostart; }
    std::optional<BellRinger> bellRinger() const override { return ringer; }
    bool powerOffCommandFound(const QString& program) const override
    {
        askedFor = program;
        return powerOffFound;
    }
    std::optional<NetworkOutput> networkOutput() override { return network; }

    ClockSync sync = ClockSync::Synchronised;
    bool output = true;
    qint64 pid = 4242;
    std::optional<BellRinger> ringer = BellRinger{4242, QStringLiteral("guru")};
    StartupEntry::Inspection autostart = startingLakri();
    bool powerOffFound = true;
    mutable QString askedFor;
    std::optional<NetworkOutput> network; // the bells ring on this computer only

    static StartupEntry::Inspection startingLakri()
    {
        StartupEntry::Inspection inspection;
        inspection.verdict = StartupEntry::Inspection::Verdict::StartsProgram;
        return inspection;
    }
};

// Every sound file decodes.
class EverySoundPlays final : public SoundFileProbe
{
public:
    QStringList problems(const QStringList& paths) override { return QStringList(paths.size(), QString()); }
};
