// Bell engine benchmark. Prints one line per figure:
//   onset           scheduled second's boundary -> first audio buffer at the output
//   week            missed / doubled bells over a simulated week (accelerated clock)
//   real            missed / doubled seconds over real minutes with both cores busy
//   lookup          reading the day's bells, one second's lookup among them (10,000 entries), following the file
//   idle            CPU and resident memory of the running program holding the player
//   settings        one settings read with a 10 MB and a 50 MB settings file: parsed at every read, and cached
//
// Usage: lakri-bench-bell [--quick] [--journal] [--only NAME]  (--journal: onset with the bell journal on)
// --quick shortens every run (for a smoke test); the figures in the notes come from a full run.
#include "bell/BellHeartbeat.h"
#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "bell/TodaysBells.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "platform/linux/GstSoundDevice.h"
#include "platform/WavFile.h"
#include "shell/PowerOffTime.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"
#include "support/SimulatedRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef LAKRI_PROGRAM_FOLDER
#error "LAKRI_PROGRAM_FOLDER must name the built program folder"
#endif

namespace {

bool quick = false;
bool withJournal = false;

// A program folder with a fresh copy of the shipped schedule, emptied; the
// test suite's fakes, with the clock and sound device the figure needs.
struct Bench
{
    Bench(SoundDevice& device, Clock& clock)
        : services{program.folder,   program.settings, program.connection, clock,           program.locale,
                   program.launcher, device,           program.end,        program.registry}
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
    }
    void entry(int day, const QString& time, const QString& path)
    {
        program.connection.timetable().add({DayNames::name(day), time, path, QStringLiteral("BENCH"), day});
    }
    QString filePath(const QString& name) const { return program.m_dir.filePath(name); }

    EngineTestProgram program;
    EngineServices services;
};

// Keeps both cores busy while it lives.
class CoreLoad
{
public:
    explicit CoreLoad(bool on)
    {
        if (!on)
            return;
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile double x = 1;
                while (!m_stop)
                    x = x * 1.0000001 + 1e-9;
            });
    }
    ~CoreLoad()
    {
        m_stop = true;
        for (auto& t : m_threads)
            t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

bool writeTone(const QString& path, int ms)
{
    // A square-ish buzz; content does not matter for the onset.
    const int rate = 44100, samples = rate * ms / 1000;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        data[2 * i + 1] = char((i / 50) % 2 ? 20 : -20);
    const QByteArray wav = wavFile(data, rate);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// ---- figures ----------------------------------------------------------------

// Real ticker, trigger and GStreamer player: one bell every second for `bells` seconds.
void onset(bool busy)
{
    const int bells = quick ? 8 : 70;
    GstSoundDevice device(QStringLiteral("fakesink sync=true"));
    SystemClock clock;
    Bench bench(device, clock);
    const QString tone = bench.filePath(QStringLiteral("tone.wav"));
    writeTone(tone, 200);

    const QDateTime first = QDateTime::currentDateTime().addSecs(3);
    for (int i = 0; i < bells; ++i) {
        const QDateTime at = first.addSecs(i);
        bench.entry(at.date().dayOfWeek(), TimeText::from(at.time()), tone);
    }
    std::mutex lock;
    std::vector<double> onsets;
    device.setAudioStartedHook([&] {
        timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const double msIntoSecond = double(ts.tv_nsec) / 1e6;
        std::lock_guard<std::mutex> guard(lock);
        onsets.push_back(msIntoSecond);
    });

    // With --journal: every bell also goes to the bell journal, as in the program.
    JournalWriter journalFile(bench.filePath(QStringLiteral("state/Lakri/jurnal-bel.log")));
    BellJournal journal(journalFile, clock, device);
    if (withJournal)
        bench.services.events = &journal;

    CoreLoad load(busy);
    BellHeartbeat heartbeat(bench.services);
    heartbeat.start();
    QEventLoop loop;
    QTimer::singleShot(int(QDateTime::currentDateTime().msecsTo(first.addSecs(bells))) + 1000, &loop,
                       &QEventLoop::quit);
    loop.exec();
    journalFile.flush();
    if (withJournal) {
        QFile written(journalFile.filePath());
        written.open(QIODevice::ReadOnly);
        std::printf("journal: %lld line(s) written\n", qlonglong(written.readAll().count('\n')));
    }

    std::lock_guard<std::mutex> guard(lock);
    std::printf("onset%s%s: bells %zu of %d, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", busy ? " (both cores busy)" : "",
                withJournal ? " (journal on)" : "", onsets.size(), bells, percentile(onsets, 0.5),
                percentile(onsets, 0.99), onsets.empty() ? 0.0 : *std::max_element(onsets.begin(), onsets.end()));
    std::fflush(stdout);
}

// Accelerated week: ticks of about a second with jitter, late ticks that skip a
// second and double ticks within one, over 10,000 entries with the edge cases.
void week()
{
    const QDate monday(2026, 12, 14);
    QElapsedTimer timer;
    timer.start();
    const SimulationResult r =
        simulateBells(QDateTime(monday, QTime(0, 0, 0, 300)), QDateTime(monday.addDays(7), QTime(0, 0, 0)), 10000);
    std::printf("week (simulated, %lld ticks, %d entries, %lld bells due): missed %d, doubled %d, wrong entry %d "
                "(%.1f s)\n",
                r.ticks, r.entries, r.due, r.missed, r.doubled, r.wrong, timer.elapsed() / 1000.0);
}

// Real clock and real ticker with both cores busy: every second looked up exactly once.
void realMinutes()
{
    const int minutes = quick ? 1 : 10;
    RecordingSoundDevice device;
    SystemClock clock;
    Bench bench(device, clock);
    // An entry for every second of the run (each day, so midnight is no concern).
    const QDateTime start = QDateTime::currentDateTime().addSecs(2);
    const int seconds = minutes * 60;
    for (int i = 0; i < seconds; ++i) {
        const QDateTime at = start.addSecs(i);
        bench.entry(at.date().dayOfWeek(), TimeText::from(at.time()), QStringLiteral("/real/%1").arg(i));
    }
    CoreLoad load(true);
    BellHeartbeat heartbeat(bench.services);
    heartbeat.start();
    QEventLoop loop;
    QTimer::singleShot(int(QDateTime::currentDateTime().msecsTo(start.addSecs(seconds))) + 500, &loop,
                       &QEventLoop::quit);
    loop.exec();
    int missed = 0, doubled = 0;
    for (int i = 0; i < seconds; ++i) {
        const int count = int(device.plays.count(QStringLiteral("/real/%1").arg(i)));
        missed += count == 0;
        doubled += count > 1;
    }
    std::printf("real (%d min, both cores busy): seconds %d, missed %d, doubled %d\n", minutes, seconds, missed,
                doubled);
}

void lookup()
{
    RecordingSoundDevice device;
    FakeClock clock;
    Bench bench(device, clock);
    quint32 seed = 7;
    for (int i = 0; i < 10000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int second = int(seed % 86400);
        bench.entry(int(seed >> 24) % 7 + 1, TimeText::from(second / 3600, second / 60 % 60, second % 60),
                    QStringLiteral("/x.wav"));
    }
    // The day's bells are read once (at the start, at midnight, after a change)...
    TodaysBells bells(bench.program.connection, bench.program.locale);
    const QDate monday(2026, 12, 14);
    const int reads = quick ? 20 : 200;
    std::vector<double> readCosts;
    QElapsedTimer timer;
    for (int i = 0; i < reads; ++i) {
        timer.start();
        bells.resolve(monday);
        readCosts.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("read the day's bells (10,000 entries, the day and the next): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                percentile(readCosts, 0.5), percentile(readCosts, 0.99),
                *std::max_element(readCosts.begin(), readCosts.end()));

    // ...and every second is looked up among them in memory.
    RepeatWatcher watcher(device);
    BellTrigger trigger(bench.services, watcher);
    const int runs = quick ? 2000 : 20000;
    std::vector<double> costs;
    costs.reserve(runs);
    int rang = 0;
    for (int i = 0; i < runs; ++i) {
        const int second = i * 4 % 86400;
        timer.start();
        if (const BellEntry* due = bells.at(QDateTime(monday, QTime(second / 3600, second / 60 % 60, second % 60)))) {
            trigger.ring(*due);
            ++rang;
        }
        trigger.powerOffIfDue(QStringLiteral("12:00:01"));
        costs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("lookup (10,000 entries, in memory + settings reads; %d of %d seconds rang): p50 %.3f ms, p99 %.3f ms, "
                "max %.3f ms\n",
                rang, runs, percentile(costs, 0.5), percentile(costs, 0.99),
                *std::max_element(costs.begin(), costs.end()));

    // The once-a-second look at the schedule file: a stat while it is
    // unchanged, a fresh open after someone changed it (its time set back a
    // minute each round, so the stamp differs but is not recent).
    QFile file(bench.program.databasePath());
    const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
    for (const bool changed : {false, true}) {
        std::vector<double> follow;
        for (int i = 0; i < runs / 10; ++i) {
            if (changed || i == 0) {
                file.open(QIODevice::ReadWrite);
                file.setFileTime(past.addSecs(-60 * i), QFileDevice::FileModificationTime);
                file.close();
            }
            timer.start();
            bench.program.connection.followFile();
            follow.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("follow the schedule file (%s): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                    changed ? "changed: opened afresh" : "unchanged", percentile(follow, 0.5), percentile(follow, 0.99),
                    *std::max_element(follow.begin(), follow.end()));
    }
}

// The real program, started from a copy of its folder, measured from /proc.
void idle()
{
    const int seconds = quick ? 10 : 60;
    QTemporaryDir home;
    QTemporaryDir folder;
    for (const QString& name : {QStringLiteral("lakri"), QStringLiteral("Lakri.db3")})
        QFile::copy(QStringLiteral(LAKRI_PROGRAM_FOLDER "/") + name, folder.filePath(name));
    QDir().mkpath(home.filePath(QStringLiteral("config/Lakri")));
    QFile settings(home.filePath(QStringLiteral("config/Lakri/settings.json")));
    settings.open(QIODevice::WriteOnly);
    settings.write(R"({"Config": {"SoundSink": "fakesink sync=true"}})");
    settings.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(folder.filePath(QStringLiteral("lakri")), {});
    program.waitForStarted();
    QThread::sleep(3); // past start-up

    const QString stat = QStringLiteral("/proc/%1/stat").arg(program.processId());
    auto cpuTicks = [&stat] {
        QFile f(stat);
        f.open(QIODevice::ReadOnly);
        const QList<QByteArray> fields = f.readAll().split(')').last().trimmed().split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime + stime
    };
    const qint64 before = cpuTicks();
    QThread::sleep(seconds);
    const qint64 used = cpuTicks() - before;
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    status.open(QIODevice::ReadOnly);
    QByteArray rss;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            rss = line.mid(6).trimmed();
    program.kill();
    program.waitForFinished();
    const double percent = 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / seconds;
    std::printf("idle (%d s, the running program with its player): CPU %.3f %% of a core, resident memory %s\n",
                seconds, percent, rss.constData());
}

// The bell reads Repeat and ShutD every second; a bloated settings file must
// not cost a parse each time. "Parsed" is what every read cost when the store
// had no cache (read the file, parse it, look the key up).
void settingsReads()
{
    for (const int megabytes : {10, 50}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(R"({"Config": {"Repeat": "Y", "ShutD": "13:30"}, "Padding": ")");
        file.write(QByteArray(megabytes * 1024 * 1024, 'x'));
        file.write("\"}\n");
        file.close();
        const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, 0);

        const int parsedRuns = quick ? 2 : 10;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < parsedRuns; ++i) {
            const QJsonObject section = JsonFile::read(path).value(QStringLiteral("Config")).toObject();
            if (section.value(JsonFile::storedKey(section, QStringLiteral("Repeat"))).toString().isEmpty())
                std::printf("settings: the file did not read\n");
        }
        const double parsed = timer.nsecsElapsed() / 1e6 / parsedRuns;

        SettingsStore store(path);
        timer.start();
        store.isOn(SettingsKeys::Repeat);
        const double first = timer.nsecsElapsed() / 1e6;
        const int cachedRuns = quick ? 10000 : 100000;
        timer.start();
        for (int i = 0; i < cachedRuns; ++i) {
            if (i % 2)
                store.isOn(SettingsKeys::Repeat);
            else
                store.powerOffTime();
        }
        const double cached = timer.nsecsElapsed() / 1e6 / cachedRuns;
        std::printf("settings (%d MB file): parsed at every read %.1f ms per read; cached %.4f ms per read "
                    "(first read %.1f ms, %d parse for %d reads)\n",
                    megabytes, parsed, cached, first, store.parseCount(), cachedRuns + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString only;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--quick")
            quick = true;
        else if (QByteArray(argv[i]) == "--journal")
            withJournal = true;
        else if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            only = QString::fromLatin1(argv[++i]);
    }
    std::printf("cores: %u\n", std::thread::hardware_concurrency());
    std::fflush(stdout);
    auto run = [&](const char* name, auto&& figure) {
        if (only.isEmpty() || only == QLatin1String(name)) {
            figure();
            std::fflush(stdout);
        }
    };
    run("lookup", lookup);
    run("week", week);
    run("onset", [] { onset(false); });
    run("onset-busy", [] { onset(true); });
    run("idle", idle);
    run("real", realMinutes);
    run("settings", settingsReads);
    return 0;
}
