// Bell engine benchmark. Prints one line per figure:
//   onset           scheduled second's boundary -> first audio buffer at the output
//   week            missed / doubled bells over a simulated week (accelerated clock)
//   real            missed / doubled seconds over real minutes with both cores busy
//   lookup          reading the day's bells, one second's lookup among them (10,000 entries), following the file
//   idle            CPU and resident memory of the running program holding the player
//   settings        one settings read with a 10 MB and a 50 MB settings file: parsed at every read, and cached
//   formats         onset of the first and the next bell of each sound format (each in a fresh process), against
//                   an ideal player in the same run
//   soak            resident memory while every format plays again and again (--minutes N, default 20)
//   program-soak    the real bell box (--desktop: the desktop program under a private X server) from a copy of the
//                   program folder with its own home, ringing every format in turn every 30 s for --minutes N
//                   (default 60; --formats wav,mp3,...: only these): its resident memory every 5 s, and the
//                   bells its journal says rang
//   snapcast        20 bells through a private snapserver to two snapclients (files), scheduled by the real
//                   heartbeat: onset per client against the second (median, max), the spread between the
//                   clients, and the local output's onset in the same run (only with --only snapcast);
//                   bells 3 s apart (each begins while the clients still play out the last one's silence), or
//                   --gap S seconds apart (S > 4: each a stream of its own)
//
// Usage: lakri-bench-bell [--quick] [--journal] [--only NAME] [--minutes N] [--desktop] [--formats LIST]  (--journal:
// onset with the bell journal on) formats, soak and program-soak play through the sound server when one answers
// (PULSE_SERVER or the user's), else through "fakesink sync=true"; the line says which.
// --quick shortens every run (for a smoke test); the figures in the notes come from a full run.
#include "bell/BellHeartbeat.h"
#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "bell/TodaysBells.h"
#include "platform/Clock.h"
#include "platform/JsonFile.h"
#include "platform/linux/GstHandle.h"
#include "platform/linux/GstSoundDevice.h"
#include "platform/linux/SnapcastOutput.h"
#include "platform/linux/SoundPreparation.h"
#include "platform/linux/SoundRendering.h"
#include "platform/WavFile.h"
#include "shell/PowerOffTime.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"
#include "support/ProgramRun.h"
#include "support/SimulatedRun.h"
#include "support/SnapcastRig.h"
#include "support/SoundFixtures.h"
#include "support/Xvfb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QMap>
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
int snapcastGap = 3; // seconds between the Snapcast bells
bool withJournal = false;
bool onDesktop = false;
QStringList soakFormats; // program-soak: only these formats; empty: all
QString oneFormat;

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

// ---- Snapcast ------------------------------------------------------------------

// The Snapcast output and the local output side by side: every bell goes to both.
class BothOutputs final : public SoundDevice
{
public:
    BothOutputs(SoundDevice& network, SoundDevice& local) : m_network(network), m_local(local) {}
    void play(const QString& path) override
    {
        m_network.play(path);
        m_local.play(path);
    }
    void stop() override
    {
        m_network.stop();
        m_local.stop();
    }
    void prepare(const QString& path) override
    {
        m_network.prepare(path);
        m_local.prepare(path);
    }
    qint64 leadMs() const override { return m_network.leadMs(); }
    void playAhead(const QString& path, const QDateTime& due) override { m_network.playAhead(path, due); }
    qint64 lengthMs(const QString& path) override { return m_local.lengthMs(path); }
    qint64 positionMs(const QString& path) override { return m_local.positionMs(path); }

private:
    SoundDevice& m_network;
    SoundDevice& m_local;
};

void printOnsets(const char* name, std::vector<double> values, int bells)
{
    std::vector<double> magnitudes;
    for (double v : values)
        magnitudes.push_back(std::abs(v));
    std::printf("snapcast %s: bells %zu of %d, median %+.1f ms, max |%.1f| ms\n", name, values.size(), bells,
                percentile(values, 0.5),
                magnitudes.empty() ? 0.0 : *std::max_element(magnitudes.begin(), magnitudes.end()));
}

void snapcastOnsets()
{
    if (!SnapcastRig::installed()) {
        std::printf("snapcast: snapserver/snapclient not installed\n");
        return;
    }
    const int bells = quick ? 4 : 20;
    SnapcastRig rig(1000);
    if (!rig.start()) {
        std::printf("snapcast: the server or a client did not start\n");
        return;
    }
    QDeadlineTimer clientsUp(10000);
    while (!rig.clientsPlaying() && !clientsUp.hasExpired())
        QThread::msleep(50);
    // A client that has just connected sets its clock by the server's over some seconds
    // (bells 4 s after it came were heard 260-340 ms early); a school's clients run all day.
    QThread::sleep(8);

    GstSoundDevice local(QStringLiteral("fakesink sync=true"));
    SnapcastTarget target;
    target.address = rig.fifo();
    target.leadMs = rig.bufferMs() + SnapcastTarget::kTransportMs;
    RecordingSoundDevice standIn; // the network output's own stand-in: never needed while the server runs
    SnapcastOutput network(target, standIn);
    BothOutputs both(network, local);
    SystemClock clock;
    Bench bench(both, clock);
    const QString tone = bench.filePath(QStringLiteral("tone.wav"));
    writeTone(tone, 300);
    std::mutex lock;
    std::vector<double> localOnsets;
    std::vector<QDateTime> dues;
    const QDateTime first = QDateTime::currentDateTime().addSecs(4);
    for (int i = 0; i < bells; ++i) {
        const QDateTime at = first.addSecs(snapcastGap * i);
        dues.push_back(QDateTime(at.date(), QTime(at.time().hour(), at.time().minute(), at.time().second())));
        bench.entry(at.date().dayOfWeek(), TimeText::from(at.time()), tone);
    }
    local.setAudioStartedHook([&] {
        const double msIntoSecond = double(QDateTime::currentMSecsSinceEpoch() % 1000);
        std::lock_guard<std::mutex> guard(lock);
        localOnsets.push_back(msIntoSecond > 500 ? msIntoSecond - 1000 : msIntoSecond);
    });
    BellHeartbeat heartbeat(bench.services);
    heartbeat.start();
    QEventLoop loop;
    QTimer::singleShot(int(QDateTime::currentDateTime().msecsTo(dues.back())) + 2500, &loop, &QEventLoop::quit);
    loop.exec();

    std::vector<double> a, b, spread;
    for (const QDateTime& due : dues) {
        const qint64 at = due.toMSecsSinceEpoch();
        const qint64 onsetA = rig.capture(0).onsetMs(at - 500, at + 1000);
        const qint64 onsetB = rig.capture(1).onsetMs(at - 500, at + 1000);
        if (onsetA >= 0)
            a.push_back(double(onsetA - at));
        if (onsetB >= 0)
            b.push_back(double(onsetB - at));
        if (onsetA >= 0 && onsetB >= 0)
            spread.push_back(double(onsetA - onsetB));
    }
    printOnsets("client A", a, bells);
    printOnsets("client B", b, bells);
    printOnsets("spread A-B", spread, bells);
    std::lock_guard<std::mutex> guard(lock);
    printOnsets("local output", localOnsets, bells);
    std::printf(
        "snapcast: lead %d ms (the server's buffer and the codec's time); the local stand-in was asked %lld time(s)\n",
        target.leadMs, qlonglong(standIn.plays.size()));
}

// ---- formats and memory ------------------------------------------------------

struct Format
{
    const char* name;
    const char* encoder; // after an audioconvert; empty: WAV, "midi": a MIDI file
};
const Format kFormats[] = {{"wav", ""},
                           {"mp3", "lamemp3enc ! id3v2mux"},
                           {"ogg", "vorbisenc ! oggmux"},
                           {"flac", "flacenc"},
                           {"m4a", "avenc_aac ! mp4mux"},
                           {"wma", "audio/x-raw,channels=2,format=F32LE ! avenc_wmav2 bitrate=128000 ! asfmux"},
                           {"mid", "midi"}};

// The bench runs from its own folder: MIDI and WMA are rendered by the built program folder's helper.
void useBuiltHelper(GstSoundDevice& device)
{
    device.rendering().useHelper(ProgramRun::builtProgramFolder() + QStringLiteral("/lakri-render"));
}

bool writeSound(const QString& path, const Format& format, int ms)
{
    bool made = false;
    if (QByteArray(format.encoder) == "midi")
        made = SoundFixtures::writeMidi(path);
    else if (*format.encoder == 0)
        made = SoundFixtures::writeWav(path, ms, 660.0);
    else
        made = SoundFixtures::writeEncoded(path, ms, QString::fromLatin1(format.encoder), 660.0);
    // An old stamp, as a file copied in long ago has (a fresh one is not trusted for a rendering).
    QFile file(path);
    return made && file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
}

// The sound server when one answers, else a null output that keeps time.
QString benchOutput()
{
    GstSoundDevice::initialise();
    if (GstElement* pulse = gst_element_factory_make("pulsesink", nullptr)) {
        gst_object_ref_sink(pulse);
        const bool answers = gst_element_set_state(pulse, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
        gst_element_set_state(pulse, GST_STATE_NULL);
        gst_object_unref(pulse);
        if (answers)
            return QStringLiteral("pulsesink");
    }
    return QStringLiteral("fakesink sync=true");
}

double msIntoSecond()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_nsec) / 1e6;
}

// The ideal player: PCM made on the spot (no file, no decoder) on an output
// already open, started at the second from READY; its onset is taken where
// the device's is, at the first buffer reaching the output.
class IdealPlayer
{
public:
    explicit IdealPlayer(const QString& output)
    {
        const QString description =
            QStringLiteral("audiotestsrc wave=sine freq=660 num-buffers=20 samplesperbuffer=1102 "
                           "! audio/x-raw,format=S16LE,rate=44100,channels=1 ! %1 name=out")
                .arg(output);
        m_pipeline.reset(gst_parse_launch(description.toUtf8().constData(), nullptr));
        gst_object_ref_sink(m_pipeline.get());
        const GstHandle<GstElement> out{gst_bin_get_by_name(GST_BIN(m_pipeline.get()), "out")};
        const GstHandle<GstPad> pad{gst_element_get_static_pad(out.get(), "sink")};
        gst_pad_add_probe(
            pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) -> GstPadProbeReturn {
                auto* onset = static_cast<std::atomic<double>*>(data);
                double none = -1;
                onset->compare_exchange_strong(none, msIntoSecond());
                return GST_PAD_PROBE_OK;
            },
            &m_onset, nullptr);
        gst_element_set_state(m_pipeline.get(), GST_STATE_READY);
    }
    ~IdealPlayer() { gst_element_set_state(m_pipeline.get(), GST_STATE_NULL); }
    void start() { gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING); }
    double onset() const { return m_onset; }

private:
    GstHandle<GstElement> m_pipeline;
    std::atomic<double> m_onset{-1};
};

// What the sound server's listeners hear: the default output's monitor,
// recorded, and each moment a sound begins after at least 100 ms of
// silence, in ms since the epoch. Only with the sound server.
class HeardOnsets
{
public:
    HeardOnsets()
    {
        m_pipeline.reset(gst_parse_launch("pulsesrc device=@DEFAULT_MONITOR@ buffer-time=20000 latency-time=5000 "
                                          "! audio/x-raw,format=S16LE,rate=44100,channels=1 ! fakesink name=in",
                                          nullptr));
        if (!m_pipeline)
            return;
        gst_object_ref_sink(m_pipeline.get());
        // Times on the wall clock: a buffer's time plus the base time is when its first sample was recorded.
        GstClock* wall = GST_CLOCK(g_object_new(GST_TYPE_SYSTEM_CLOCK, "clock-type", GST_CLOCK_TYPE_REALTIME, nullptr));
        gst_pipeline_use_clock(GST_PIPELINE(m_pipeline.get()), wall);
        gst_object_unref(wall);
        const GstHandle<GstElement> in{gst_bin_get_by_name(GST_BIN(m_pipeline.get()), "in")};
        const GstHandle<GstPad> pad{gst_element_get_static_pad(in.get(), "sink")};
        gst_pad_add_probe(
            pad.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
                static_cast<HeardOnsets*>(data)->hear(GST_PAD_PROBE_INFO_BUFFER(info));
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        m_listening = gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    ~HeardOnsets()
    {
        if (m_pipeline)
            gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    }
    bool isListening() const { return m_listening; }
    // The first sound heard from ms on (a little before, for a sound that came early); -1: none.
    double firstFrom(double ms) const
    {
        const std::lock_guard guard(m_lock);
        for (const double onset : m_onsets)
            if (onset >= ms - 50)
                return onset;
        return -1;
    }

private:
    void hear(GstBuffer* buffer)
    {
        if (!GST_BUFFER_PTS_IS_VALID(buffer))
            return;
        const double at = double(gst_element_get_base_time(m_pipeline.get()) + GST_BUFFER_PTS(buffer)) / 1e6;
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            return;
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        const gsize count = map.size / 2;
        for (gsize i = 0; i < count; ++i) {
            const double t = at + double(i) * 1000.0 / 44100.0;
            if (std::abs(int(samples[i])) < 300)
                continue;
            if (t - m_lastSound > 100) {
                const std::lock_guard guard(m_lock);
                m_onsets.push_back(t);
            }
            m_lastSound = t;
        }
        gst_buffer_unmap(buffer, &map);
    }

    GstHandle<GstElement> m_pipeline;
    bool m_listening = false;
    double m_lastSound = 0; // streaming thread only
    mutable std::mutex m_lock;
    std::vector<double> m_onsets;
};

double msSinceEpoch(const QDateTime& at)
{
    return double(at.toMSecsSinceEpoch());
}

// One format in this process: its first bell after the start, the next one,
// and the ideal player, each rung by the real heartbeat at its second.
void formatOnset(const QString& name)
{
    const auto* format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                      [&](const Format& f) { return name == QLatin1String(f.name); });
    if (format == std::end(kFormats))
        return;
    const QString output = benchOutput();
    GstSoundDevice device(output);
    useBuiltHelper(device);
    SystemClock clock;
    Bench bench(device, clock);
    const QString path = bench.filePath(QStringLiteral("bel.") + name);
    if (!writeSound(path, *format, 500)) {
        std::printf("row %s: the sample file could not be made\n", format->name);
        return;
    }
    std::mutex lock;
    std::vector<double> onsets;
    device.setAudioStartedHook([&] {
        const double ms = msIntoSecond();
        std::lock_guard<std::mutex> guard(lock);
        onsets.push_back(ms);
    });
    IdealPlayer ideal(output);
    bool idealStarted = false;
    // 6 s for the start (the rendering of a MIDI file included), a bell, 3 s, a bell, 3 s, the ideal player.
    const QDateTime first = QDateTime::currentDateTime().addSecs(7);
    for (const int offset : {0, 3})
        bench.entry(first.date().dayOfWeek(), TimeText::from(first.addSecs(offset).time()), path);
    BellHeartbeat heartbeat(bench.services);
    const QString idealAt = TimeText::from(first.addSecs(6).time());
    QObject::connect(&heartbeat, &BellHeartbeat::secondShown, &heartbeat, [&](const QDateTime&, const QString& text) {
        if (text == idealAt && !idealStarted) {
            idealStarted = true;
            ideal.start();
        }
    });
    std::unique_ptr<HeardOnsets> heard;
    if (output == QLatin1String("pulsesink"))
        heard = std::make_unique<HeardOnsets>();
    heartbeat.start();
    QEventLoop loop;
    QTimer::singleShot(int(QDateTime::currentDateTime().msecsTo(first.addSecs(8))), &loop, &QEventLoop::quit);
    loop.exec();
    std::lock_guard<std::mutex> guard(lock);
    const auto figure = [&](size_t i) { return i < onsets.size() ? onsets[i] : -1.0; };
    std::printf("row %s %.1f %.1f %.1f %d %s\n", format->name, figure(0), figure(1), ideal.onset(),
                device.preparedPlays(), output.toUtf8().constData());
    if (heard && heard->isListening()) {
        // Heard on the output's monitor: ms after each second (the ideal player's included).
        const auto heardAfter = [&](const QDateTime& second) {
            const double onset = heard->firstFrom(msSinceEpoch(second));
            return onset < 0 ? -1.0 : onset - msSinceEpoch(second);
        };
        const QDateTime firstSecond(first.date(),
                                    QTime(first.time().hour(), first.time().minute(), first.time().second()));
        std::printf("heard %s %.1f %.1f %.1f\n", format->name, heardAfter(firstSecond),
                    heardAfter(firstSecond.addSecs(3)), heardAfter(firstSecond.addSecs(6)));
    }
}

// Every format in a process of its own, so each first bell is the first after a start.
void formatOnsets()
{
    std::printf("formats: onset in ms after the bell's second (first audio at the output); the ideal player is "
                "PCM made on the spot (no file, no decoder) on the same output, opened ahead and started from READY by "
                "the same "
                "heartbeat; onsets taken at the first buffer reaching the output (a prepared bell: the first after its "
                "start) and, with the sound server, heard on the output's monitor\n");
    std::printf("%-6s %10s %10s %10s %14s %14s %9s  %s\n", "format", "first", "next", "ideal", "first-ideal",
                "next-ideal", "prepared", "output");
    for (const Format& format : kFormats) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--only"), QStringLiteral("format"), QStringLiteral("--format"),
                     QString::fromLatin1(format.name)});
        child.waitForFinished(60000);
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.value(0) == "heard" && f.size() >= 5) {
                const double first = f[2].toDouble(), next = f[3].toDouble(), ideal = f[4].toDouble();
                std::printf("%-6s %10.1f %10.1f %10.1f %14.1f %14.1f %9s  heard on the output's monitor\n", format.name,
                            first, next, ideal, first - ideal, next - ideal, "");
            }
            if (f.value(0) != "row" || f.size() < 7) {
                continue;
            }
            const double first = f[2].toDouble(), next = f[3].toDouble(), ideal = f[4].toDouble();
            std::printf("%-6s %10.1f %10.1f %10.1f %14.1f %14.1f %6s/2  %s\n", format.name, first, next, ideal,
                        first - ideal, next - ideal, f[5].constData(), f[6].constData());
        }
        std::fflush(stdout);
    }
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The device plays every format in turn, each prepared a second ahead as the
// heartbeat does, for soakMinutes; resident memory every 10 s.
void soak(int soakMinutes)
{
    const QString output = benchOutput();
    QTemporaryDir dir;
    // Made by a child process, so the encoders' libraries are not counted here.
    QProcess maker;
    maker.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--only"), QStringLiteral("make-files"), QStringLiteral("--format"), dir.path()});
    maker.waitForFinished(120000);
    QStringList paths;
    for (const Format& format : kFormats) {
        const QString path = dir.filePath(QStringLiteral("bel.") + QLatin1String(format.name));
        if (QFile::exists(path))
            paths << path;
    }
    std::printf("soak (%d min, output %s): resident memory in MB\n", soakMinutes, output.toUtf8().constData());
    std::printf("start (before the device): %.1f\n", residentKb() / 1024.0);
    GstSoundDevice device(output);
    useBuiltHelper(device);
    device.expect(paths);
    QElapsedTimer clock;
    clock.start();
    qint64 peak = 0, afterWarmUp = 0, plays = 0;
    int next = 0;
    QTimer player;
    player.setInterval(2000);
    QObject::connect(&player, &QTimer::timeout, [&] {
        const QString path = paths.at(next++ % paths.size());
        device.play(path);
        ++plays;
        QTimer::singleShot(1000, &player, [&device, &paths, &next] { device.prepare(paths.at(next % paths.size())); });
    });
    player.start();
    QTimer sampler;
    sampler.setInterval(250);
    int samples = 0;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 rss = residentKb();
        peak = std::max(peak, rss);
        if (++samples % 40 == 0) {
            std::printf("t=%4llds plays=%4lld rss=%.1f peak=%.1f\n", clock.elapsed() / 1000, plays, rss / 1024.0,
                        peak / 1024.0);
            std::fflush(stdout);
        }
        if (afterWarmUp == 0 && clock.elapsed() > 60000)
            afterWarmUp = rss;
    });
    sampler.start();
    QEventLoop loop;
    QTimer::singleShot(soakMinutes * 60000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 end = residentKb();
    std::printf("soak: %lld plays, peak %.1f MB, after the first minute %.1f MB, at the end %.1f MB, renders %d\n",
                plays, peak / 1024.0, afterWarmUp / 1024.0, end / 1024.0, device.rendering().renders());
}

// A process's resident memory now and at its highest so far (kB), from /proc.
struct Resident
{
    qint64 now = 0;
    qint64 highest = 0;
};
Resident residentOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    Resident resident;
    if (!status.open(QIODevice::ReadOnly))
        return resident;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            resident.now = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("VmHWM:"))
            resident.highest = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return resident;
}

// The real program from a copy of the program folder, with a schedule that
// rings every format in turn every 30 s, through the sound server.
void programSoak(int soakMinutes)
{
    const QString output = benchOutput();
    std::unique_ptr<Xvfb> screen; // outlives the program, which the run ends first
    ProgramRun run;
    // The schedule's day names are the Indonesian week's.
    run.environment().remove(QStringLiteral("LC_ALL"));
    run.environment().remove(QStringLiteral("LC_TIME"));
    run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
    run.writeSettings({{QStringLiteral("SoundSink"), output == QLatin1String("pulsesink") ? QString() : output},
                       {QStringLiteral("ShutD"), QStringLiteral("0")}});
    QStringList paths;
    QDir(run.dir()).mkpath(QStringLiteral("Sound"));
    for (const Format& format : kFormats) {
        if (!soakFormats.isEmpty() && !soakFormats.contains(QLatin1String(format.name)))
            continue;
        const QString path = QDir(run.dir()).filePath(QStringLiteral("Sound/soak.") + QLatin1String(format.name));
        if (writeSound(path, format, 1500))
            paths << path;
    }
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime first = start.addSecs(20);
    const QDateTime end = start.addSecs(soakMinutes * 60 + 20);
    int expected = 0;
    {
        auto database = Database::openExisting(run.databasePath());
        Timetable timetable(*database);
        timetable.removeAll();
        for (QDateTime at = first; at <= end.addSecs(-5); at = at.addSecs(30), ++expected) {
            const int day = at.date().dayOfWeek();
            timetable.add({DayNames::name(day), TimeText::from(at.time()), paths.at(expected % paths.size()),
                           QStringLiteral("SOAK"), day});
        }
    }
    QProcess* program = nullptr;
    if (onDesktop) {
        screen = std::make_unique<Xvfb>();
        if (!screen->isRunning()) {
            std::printf("program-soak: the private X server did not start\n");
            return;
        }
        program = &run.start(screen->display());
    } else {
        program = &run.startBellBox();
    }
    const qint64 pid = program->processId();
    std::printf("program-soak (%s, %d min, output %s, %d bells of %d formats every 30 s): resident memory in MB\n",
                onDesktop ? "lakri under Xvfb" : "lakri-bel", soakMinutes, output.toUtf8().constData(), expected,
                int(paths.size()));
    std::fflush(stdout);
    qint64 peak = 0, atMinute10 = 0;
    Resident last;
    int samples = 0;
    while (QDateTime::currentDateTime() < end && ProgramRun::isRunning(*program)) {
        QThread::msleep(5000);
        const Resident resident = residentOf(pid);
        if (resident.now == 0)
            break;
        last = resident;
        peak = std::max(peak, resident.now);
        const qint64 elapsed = start.secsTo(QDateTime::currentDateTime());
        if (atMinute10 == 0 && elapsed >= 600)
            atMinute10 = resident.now;
        if (++samples % 12 == 0) {
            std::printf("t=%4llds rss=%.1f hwm=%.1f\n", elapsed, resident.now / 1024.0, resident.highest / 1024.0);
            std::fflush(stdout);
        }
    }
    const bool survived = ProgramRun::isRunning(*program);
    QThread::msleep(3000); // the last bell's outcome reaches the journal
    QFile journalFile(run.environment().value(QStringLiteral("XDG_STATE_HOME")) +
                      QStringLiteral("/Lakri/jurnal-bel.log"));
    int journaled = 0, rang = 0;
    QMap<QString, int> failures;
    if (journalFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : journalFile.readAll().split('\n')) {
            if (!line.contains("\tbel\t"))
                continue;
            ++journaled;
            if (line.contains("hasil=berbunyi"))
                ++rang;
            else
                failures[QString::fromUtf8(line.mid(line.indexOf("hasil=")).split('\t').value(0))]++;
        }
    }
    if (journaled < expected)
        std::printf("program-soak: journal %s\n", qPrintable(journalFile.fileName()));
    std::printf("program-soak: %s; peak rss %.1f MB (VmHWM %.1f), at minute 10 %.1f MB, at the end %.1f MB, growth "
                "from minute 10 to the end %+.1f MB; bells rang %d of %d expected (%d journaled)\n",
                survived ? "ran to the end" : "THE PROGRAM ENDED EARLY", peak / 1024.0, last.highest / 1024.0,
                atMinute10 / 1024.0, last.now / 1024.0, atMinute10 > 0 ? (last.now - atMinute10) / 1024.0 : 0.0, rang,
                expected, journaled);
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        std::printf("  not rung: %s x%d\n", it.key().toUtf8().constData(), it.value());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString only;
    int minutes = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--quick")
            quick = true;
        else if (QByteArray(argv[i]) == "--journal")
            withJournal = true;
        else if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            only = QString::fromLatin1(argv[++i]);
        else if (QByteArray(argv[i]) == "--format" && i + 1 < argc)
            oneFormat = QString::fromLatin1(argv[++i]);
        else if (QByteArray(argv[i]) == "--minutes" && i + 1 < argc)
            minutes = QByteArray(argv[++i]).toInt();
        else if (QByteArray(argv[i]) == "--gap" && i + 1 < argc)
            snapcastGap = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--desktop")
            onDesktop = true;
        else if (QByteArray(argv[i]) == "--formats" && i + 1 < argc)
            soakFormats = QString::fromLatin1(argv[++i]).split(QLatin1Char(','));
    }
    if (only == QLatin1String("program-soak")) {
        programSoak(minutes > 0 ? minutes : 60);
        return 0;
    }
    if (only == QLatin1String("format")) {
        formatOnset(oneFormat);
        return 0;
    }
    if (only == QLatin1String("make-files")) {
        for (const Format& format : kFormats)
            writeSound(QDir(oneFormat).filePath(QStringLiteral("bel.") + QLatin1String(format.name)), format, 1500);
        return 0;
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
    run("formats", formatOnsets);
    if (only == QLatin1String("soak"))
        soak(minutes > 0 ? minutes : 20);
    if (only == QLatin1String("snapcast"))
        snapcastOnsets();
    return 0;
}
