/*
 * Answers questions about the Linux host: whether the kernel clock is kept synchronised, the time
 * locale from the environment, and whether a sound output opens. It also reports the running
 * instance and the schedule's ringer, whether the autostart entry starts this executable, and
 * whether a power-off command is on PATH. Each answer is worked out afresh on every call.
 * networkOutput calls m_networkOutput when one is set and otherwise reports none.
 */
#include "SystemFacts.h"

#include "GstSoundDevice.h"
#include "LocalSingleInstance.h"
#include "ScheduleBellLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <sys/timex.h>

LinuxSystemFacts::LinuxSystemFacts(QString soundSink, QString runtimeDir, QString schedulePath, StartupEntry& autostart)
    : m_soundSink(std::move(soundSink)), m_runtimeDir(std::move(runtimeDir)), m_schedulePath(std::move(schedulePath)),
      m_autostart(autostart)
{
}

SystemFacts::ClockSync LinuxSystemFacts::clockSync() const
{
    // modes 0 only reads; the state TIME_ERROR (or STA_UNSYNC) means no time server keeps the clock.
    struct timex tx = {};
    // adjtimex with a zeroed struct (modes 0) changes nothing; a negative return means the call
    // failed.
    const int state = adjtimex(&tx);
    if (state < 0)
        return ClockSync::Unknown;
    return state == TIME_ERROR || (tx.status & STA_UNSYNC) ? ClockSync::NotSynchronised : ClockSync::Synchronised;
}

QString LinuxSystemFacts::timeLocale() const
{
    // LC_ALL takes precedence over LC_TIME, which takes precedence over LANG. The locale falls
    // back to C when all three are empty or unset.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

bool LinuxSystemFacts::audioOutput(QString& which)
{
    const QStringList candidates = GstSoundDevice::outputCandidates(m_soundSink);
    GstSoundDevice device(candidates);
    device.stop(); // starts the device's worker, which opens an output and plays a moment of silence
    const QDeadlineTimer deadline(kAudioWaitMs);
    // Events are processed while waiting. The loop ends on readiness, on every output failing, or
    // after kAudioWaitMs, and only readiness counts as success.
    while (!device.isReady() && !device.outputsFailed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    if (!device.isReady())
        return false;
    // which lists every candidate tried, not just the one that opened.
    which = candidates.join(QStringLiteral(" / "));
    return true;
}

qint64 LinuxSystemFacts::runningPid() const
{
    return LocalSingleInstance::runningPrimaryPid(m_runtimeDir);
}

std::optional<BellRinger> LinuxSystemFacts::bellRinger() const
{
    return ScheduleBellLock::ringerOf(m_schedulePath);
}

StartupEntry::Inspection LinuxSystemFacts::startsWithDesktop() const
{
    // The entry has to start this very program, the one installed here.
    return m_autostart.inspect(QCoreApplication::applicationFilePath());
}

bool LinuxSystemFacts::powerOffCommandFound(const QString& program) const
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::optional<SystemFacts::NetworkOutput> LinuxSystemFacts::networkOutput()
{
    if (!m_networkOutput)
        return std::nullopt;
    return m_networkOutput();
}
