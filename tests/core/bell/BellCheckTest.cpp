/*
 * Tests BellCheck, which gathers findings of kind Ok, Note or Problem about the schedule, its
 * timetables' sound files, the autostart entry, system facts, the locale and the bell journal, and
 * joins them into an Indonesian report. exitStatus is 1 when any Problem is present and 0
 * otherwise. Each test fills a temporary folder and schedule through EngineTestProgram. It sets
 * fake system facts and a fake sound probe, then searches the report's findings for expected text.
 * NextBells tests check the upcoming-bell report, the lists behind it and how the time until a
 * bell is worded and rounded.
 */
#include "bell/BellCheck.h"
#include "bell/BellJournal.h"
#include "bell/NextBells.h"
#include "platform/ErrorText.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "support/CraftedSchedules.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"
#include "support/HangGuard.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A file named "rusak…" does not decode.
class FakeSoundFileProbe final : public SoundFileProbe
{
public:
    // Returns one answer per path, in the same order. An empty string means the file plays, and a
    // path containing "rusak" gets a fixed reason. asked adds up the paths over all calls, so
    // tests can count how many files were probed.
    QStringList problems(const QStringList& paths) override
    {
        asked += paths.size();
        QStringList answers;
        for (const QString& path : paths)
            answers << (path.contains(QStringLiteral("rusak")) ? QStringLiteral("bukan berkas suara") : QString());
        return answers;
    }
    int asked = 0;
};

// English weekday names: a time locale that is not Indonesian.
class EnglishLocale final : public LocaleInfo
{
public:
    // Qt's English day names, which do not match the Indonesian SENIN…MINGGU, so the check reports
    // a locale mismatch.
    QString longDayName(int day) const override { return QLocale(QLocale::English).dayName(day); }
    QString dateText(const QDate& date) const override { return date.toString(Qt::ISODate); }
    QString timeText(const QTime& time) const override { return time.toString(); }
};

class BellCheckTest : public ::testing::Test
{
protected:
    // Sound/bel.mp3 and Sound/rusak.mp3 are created with three bytes each, so both exist and are
    // not empty. Whether they decode is left to FakeSoundFileProbe.
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
        for (const char* name : {"bel.mp3", "rusak.mp3"}) {
            QFile file(program.m_dir.filePath(QStringLiteral("Sound/") + QLatin1String(name)));
            program.folder.path();
            // QFile::open does not create folders, so Sound is made before the file is opened.
            QDir(program.dir()).mkpath(QStringLiteral("Sound"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("ID3");
        }
    }
    // Returns the largest id in the timetable, which the tests treat as the id of the entry just
    // added. Problem texts are matched against these ids.
    QString add(const QString& day, const QString& time, const QString& sound = QStringLiteral("Sound/bel.mp3"))
    {
        program.connection.timetable().add({day, time, sound, QStringLiteral("Ket"), DayNames::number(day)});
        qint64 highest = 0;
        for (const BellEntry& entry : program.connection.timetable().listAll())
            highest = std::max(highest, entry.id);
        return QString::number(highest);
    }
    // Builds a fresh BellCheck from the program's folder and settings, the given locale and the
    // fixture's facts and probe, and runs it once.
    CheckReport check(LocaleInfo& locale)
    {
        return BellCheck({program.folder, program.settings, locale, facts, sounds}).run();
    }
    CheckReport check() { return check(program.locale); }
    // Keeps only the texts of Problem findings, in report order.
    static QStringList problems(const CheckReport& report)
    {
        QStringList texts;
        for (const CheckFinding& finding : report.findings) {
            if (finding.kind == CheckFinding::Kind::Problem)
                texts << finding.text;
        }
        return texts;
    }

    EngineTestProgram program;
    FakeSystemFacts facts;
    FakeSoundFileProbe sounds;
};

// Two entries share one file, so the probe is asked for a single path. ShutD "15:30" is reported
// with seconds, as "pukul 15:30:00".
TEST_F(BellCheckTest, CleanScheduleOnAWellSetComputerIsAllWell)
{
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    add(QStringLiteral("SELASA"), QStringLiteral("07:00:00"));
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("15:30"));
    const CheckReport report = check();
    EXPECT_EQ(report.exitStatus(), 0) << report.text().toStdString();
    EXPECT_EQ(report.entryCount, 2);
    EXPECT_EQ(sounds.asked, 1) << "each distinct file is probed once";
    EXPECT_TRUE(report.text().contains(QStringLiteral("Tidak ditemukan masalah"))) << report.text().toStdString();
    EXPECT_TRUE(report.text().contains(QStringLiteral("pukul 15:30:00")));
}

// One fixture schedule holding each problem once; each is found, in Indonesian, naming the entry.
TEST_F(BellCheckTest, EachProblemOfTheScheduleIsFoundOnce)
{
    // The base entry is valid. The lowercase "senin" case collides with it at 07:00:00 and yields
    // only the same-second problem, since the total below allows no extra finding for its day
    // name.
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00")); // fine
    struct Case
    {
        QString day, time, sound, expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("Senin "), QStringLiteral("07:05:00"), QStringLiteral("Sound/bel.mp3"),
         QStringLiteral("hari \"Senin \" bukan")},
        {QStringLiteral("Monday"), QStringLiteral("07:06:00"), QStringLiteral("Sound/bel.mp3"),
         QStringLiteral("hari \"Monday\" bukan")},
        {QStringLiteral("SENIN"), QStringLiteral("7:30"), QStringLiteral("Sound/bel.mp3"),
         QStringLiteral("jam \"7:30\" bukan jam yang sah")},
        {QStringLiteral("SENIN"), QStringLiteral("24:00:00"), QStringLiteral("Sound/bel.mp3"),
         QStringLiteral("jam \"24:00:00\"")},
        {QStringLiteral("senin"), QStringLiteral("07:00:00"), QStringLiteral("Sound/bel.mp3"),
         QStringLiteral("jatuh pada detik yang sama")},
        {QStringLiteral("RABU"), QStringLiteral("08:00:00"), QStringLiteral("Sound/hilang.mp3"),
         QStringLiteral("hilang.mp3\" tidak ada")},
        {QStringLiteral("RABU"), QStringLiteral("09:00:00"), QStringLiteral("Sound/rusak.mp3"),
         QStringLiteral("rusak.mp3\" tidak dapat diputar (bukan berkas suara")},
        {QStringLiteral("RABU"), QStringLiteral("10:00:00"), QStringLiteral("Sound/kosong.mp3"),
         QStringLiteral("kosong.mp3\" kosong (0 byte")},
        {QStringLiteral("KAMIS"), QStringLiteral("09:00:00"), QString(), QStringLiteral("tidak memiliki berkas suara")},
    };
    // An existing file of zero bytes, for the "kosong (0 byte" case.
    ASSERT_TRUE(writeFile(program.m_dir.filePath(QStringLiteral("Sound/kosong.mp3")), QByteArray()));
    QStringList ids;
    for (const Case& c : cases)
        ids << add(c.day, c.time, c.sound);
    // A one-digit hour in ShutD is never reached. It adds exactly one problem beyond the cases,
    // hence cases.size() + 1 below.
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("7:30"));

    const CheckReport report = check();
    const QStringList found = problems(report);
    EXPECT_EQ(report.exitStatus(), 1);
    // Each expected text must appear in exactly one problem, together with the id of the entry it
    // concerns.
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const auto match = std::count_if(found.begin(), found.end(), [&](const QString& text) {
            return text.contains(cases[i].expected) && text.contains(ids[i]);
        });
        EXPECT_EQ(match, 1) << cases[i].expected.toStdString() << "\n" << report.text().toStdString();
    }
    EXPECT_TRUE(report.text().contains(QStringLiteral("\"7:30\" tidak pernah tercapai")));
    EXPECT_EQ(found.size(), cases.size() + 1) << report.text().toStdString();
}

// Every timetable's sound files are checked, not only the regular week's (a
// RAMADAN week is prepared before its range is added): each problem once,
// naming the timetable and its entries; a file shared is probed once.
TEST_F(BellCheckTest, TheNamedTimetablesSoundFilesAreCheckedNamingTheTimetable)
{
    // The regular entry uses Sound/dua.mp3, which does not exist, so the shared missing file is
    // reported once and names both timetables' entries.
    const QString regularId = add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"), QStringLiteral("Sound/dua.mp3"));
    program.connection.timetableNames().create(QStringLiteral("RAMADAN"));
    program.connection.timetableNames().create(QStringLiteral("UJIAN")); // empty: nothing to say
    Timetable ramadan = program.connection.timetable(QStringLiteral("RAMADAN"));
    const QStringList files{QStringLiteral("Sound/bel.mp3"), QStringLiteral("Sound/hilang.mp3"),
                            QStringLiteral("Sound/rusak.mp3"), QStringLiteral("Sound/dua.mp3"), QString()};
    for (qsizetype i = 0; i < files.size(); ++i)
        ramadan.add({QStringLiteral("SENIN"), QStringLiteral("07:0%1:00").arg(i), files[i], {}, 1});
    // The sounds are distinct, including the empty one, so each key maps to a single entry.
    QHash<QString, QString> idOf; // sound -> the RAMADAN entry's id
    for (const BellEntry& entry : ramadan.listAll())
        idOf.insert(entry.sound, QString::number(entry.id));

    const CheckReport report = check();
    const QStringList found = problems(report);
    const QString expected[] = {
        QStringLiteral("hilang.mp3\" tidak ada (dipakai jadwal RAMADAN entri %1)").arg(idOf.value(files[1])),
        QStringLiteral("rusak.mp3\" tidak dapat diputar (bukan berkas suara; dipakai jadwal RAMADAN entri %1)")
            .arg(idOf.value(files[2])),
        QStringLiteral("dua.mp3\" tidak ada (dipakai entri %1; jadwal RAMADAN entri %2)")
            .arg(regularId, idOf.value(files[3])),
        QStringLiteral("Jadwal RAMADAN: entri %1 tidak memiliki berkas suara").arg(idOf.value(QString())),
    };
    for (const QString& text : expected) {
        EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const QString& f) { return f.contains(text); }), 1)
            << text.toStdString() << "\n"
            << report.text().toStdString();
    }
    EXPECT_EQ(found.size(), qsizetype(std::size(expected))) << report.text().toStdString();
    // Missing files are not probed and bel.mp3 is probed once, however many timetables use it, so
    // only bel.mp3 and rusak.mp3 reach the probe.
    EXPECT_EQ(sounds.asked, 2) << "bel.mp3 and rusak.mp3, each once";
    EXPECT_EQ(report.exitStatus(), 1);
}

// The entry as the session would read it: one that would not start this
// Lakri (a full disk once left it empty) is a problem, not "[OK]".
TEST_F(BellCheckTest, AnAutostartEntryThatWouldNotStartLakriIsAProblem)
{
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    // Each case is checked through entry.inspect, the same reading the session would make, and the
    // result is passed to BellCheck as facts.autostart.
    const QString file = program.m_dir.filePath(QStringLiteral("autostart/lakri.desktop"));
    XdgAutostartEntry entry(file);
    const QString lakri = QCoreApplication::applicationFilePath();
    using Kind = CheckFinding::Kind;
    struct Case
    {
        const char* what;
        std::function<void()> make;
        Kind kind;
        QString expected;
    };
    const Case cases[] = {
        {"written by the options tab", [&] { ASSERT_TRUE(entry.add(lakri)); }, Kind::Ok,
         QStringLiteral("Lakri berjalan otomatis saat desktop dimulai.")},
        {"missing", [] {}, Kind::Note, QStringLiteral("Lakri harus dijalankan sendiri")},
        {"empty", [&] { ASSERT_TRUE(writeFile(file, QByteArray())); }, Kind::Problem,
         QStringLiteral("Berkas autostart \"%1\" kosong.").arg(file)},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(file)); }, Kind::Problem,
         QStringLiteral("Berkas autostart \"%1\" tidak dapat dibaca (%2 - ").arg(file).arg(EISDIR)},
        {"another program", [&] { ASSERT_TRUE(entry.add(QStringLiteral("/usr/bin/true"))); }, Kind::Problem,
         QStringLiteral("menjalankan \"/usr/bin/true\", bukan Lakri yang terpasang di \"%1\"").arg(lakri)},
        {"no program named", [&] { ASSERT_TRUE(writeFile(file, "[Desktop Entry]\nName=Lakri\n")); }, Kind::Problem,
         QStringLiteral("tidak menyebut program")},
    };
    for (const Case& c : cases) {
        // The autostart folder is removed and made again, so nothing from the previous case
        // remains.
        QDir(program.m_dir.filePath(QStringLiteral("autostart"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(program.m_dir.filePath(QStringLiteral("autostart"))));
        c.make();
        facts.autostart = entry.inspect(lakri);
        const CheckReport report = check();
        const auto it = std::find_if(report.findings.begin(), report.findings.end(),
                                     [&](const CheckFinding& f) { return f.text.contains(c.expected); });
        ASSERT_NE(it, report.findings.end()) << c.what << "\n" << report.text().toStdString();
        EXPECT_EQ(it->kind, c.kind) << c.what;
        // Every autostart Problem also carries the advice to turn on the start-with-the-desktop
        // option.
        if (c.kind == Kind::Problem) {
            EXPECT_TRUE(it->text.contains(QStringLiteral("Jalankan Lakri saat windows dimulai"))) << c.what;
        }
        EXPECT_EQ(report.exitStatus(), c.kind == Kind::Problem ? 1 : 0) << c.what;
    }
}

// Each case starts from default FakeSystemFacts and changes one input; the final English-locale
// run shows the defaults raise no Problem.
TEST_F(BellCheckTest, ComputerFindingsComeFromTheirInputs)
{
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    struct Case
    {
        std::function<void(FakeSystemFacts&)> set;
        QString expected;
        CheckFinding::Kind kind;
    };
    const QList<Case> cases = {
        {[](FakeSystemFacts& f) { f.sync = SystemFacts::ClockSync::NotSynchronised; },
         QStringLiteral("tidak tersinkron"), CheckFinding::Kind::Problem},
        {[](FakeSystemFacts& f) { f.sync = SystemFacts::ClockSync::Unknown; }, QStringLiteral("Tidak dapat diketahui"),
         CheckFinding::Kind::Note},
        {[](FakeSystemFacts& f) { f.output = false; }, QStringLiteral("Tidak ada keluaran suara"),
         CheckFinding::Kind::Problem},
        {[](FakeSystemFacts& f) {
             // With pid 0 and no ringer, no bell rings at all, which is a Problem. Keeping the
             // default ringer with pid 0 turns it into a Note.
             f.pid = 0;
             f.ringer.reset();
         },
         QStringLiteral("tidak sedang berjalan"), CheckFinding::Kind::Problem},
        // Another user's copy or the bell box rings: no bell is lost.
        {[](FakeSystemFacts& f) { f.pid = 0; }, QStringLiteral("dibunyikan oleh Lakri lain"), CheckFinding::Kind::Note},
        {[](FakeSystemFacts& f) {
             f.ringer = BellRinger{1717, QStringLiteral("lakri")};
         },
         QStringLiteral("Bel dibunyikan oleh proses 1717 (pengguna lakri)."), CheckFinding::Kind::Ok},
        {[](FakeSystemFacts& f) { f.autostart = {}; }, QStringLiteral("tidak berjalan otomatis"),
         CheckFinding::Kind::Note},
        // The bells sent to other buildings: the server there, or this computer's output standing in.
        {[](FakeSystemFacts& f) {
             f.network = SystemFacts::NetworkOutput{
                 QStringLiteral("Snapcast"), QStringLiteral("/tmp/snapfifo"), 1000, true, {}};
         },
         QStringLiteral("Keluaran Snapcast tersedia (/tmp/snapfifo): bel terjadwal dikirim 1000 ms"),
         CheckFinding::Kind::Ok},
        {[](FakeSystemFacts& f) {
             f.network = SystemFacts::NetworkOutput{QStringLiteral("Snapcast"), QStringLiteral("/tmp/snapfifo"), 1000,
                                                    false, QStringLiteral("server Snapcast tidak membaca pipa")};
         },
         QStringLiteral("Keluaran Snapcast tidak dapat dipakai (/tmp/snapfifo): server Snapcast tidak membaca pipa."),
         CheckFinding::Kind::Problem},
    };
    for (const Case& c : cases) {
        facts = FakeSystemFacts();
        c.set(facts);
        const CheckReport report = check();
        const auto it = std::find_if(report.findings.begin(), report.findings.end(),
                                     [&](const CheckFinding& f) { return f.text.contains(c.expected); });
        ASSERT_NE(it, report.findings.end()) << c.expected.toStdString();
        EXPECT_EQ(it->kind, c.kind) << c.expected.toStdString();
        EXPECT_EQ(report.exitStatus(), c.kind == CheckFinding::Kind::Problem ? 1 : 0) << c.expected.toStdString();
    }

    // The defaults with an English locale yield exactly one problem, naming each weekday name next
    // to the Indonesian day it should stand for.
    facts = FakeSystemFacts();
    EnglishLocale english;
    const QStringList found = problems(check(english));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].contains(QStringLiteral("\"Monday\" untuk SENIN")) &&
                found[0].contains(QStringLiteral("\"Sunday\" untuk MINGGU")))
        << found[0].toStdString();
}

TEST_F(BellCheckTest, MissingScheduleIsAProblem)
{
    // With the schedule file removed, the first problem says it does not exist, and the exit
    // status is 1.
    QFile::remove(program.databasePath());
    const CheckReport report = check();
    EXPECT_EQ(report.exitStatus(), 1);
    EXPECT_TRUE(problems(report).value(0).contains(QStringLiteral("tidak ada"))) << report.text().toStdString();
}

// The journal's silent bells of the last day that had bells, with time, sound
// and reason; bells that rang, other days and other kinds are left out.
TEST_F(BellCheckTest, ListsTheSilentBellsOfTheLastDayAndOfTodayFromTheJournal)
{
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    const QDate today = QDate::currentDate();
    // Builds one journal line: hasil, then alasan if there is one, then jadwal, jam and suara. The
    // line is stamped 40 ms after the due time.
    const auto bel = [](const QDate& day, const char* time, const char* sound, const char* result,
                        const char* reason = nullptr) {
        const QDateTime due(day, QTime::fromString(QString::fromLatin1(time)));
        BellJournal::Fields fields{{QStringLiteral("hasil"), QString::fromLatin1(result)}};
        if (reason)
            fields.append({QStringLiteral("alasan"), QString::fromUtf8(reason)});
        fields += {{QStringLiteral("jadwal"), BellJournal::timeText(due)},
                   {QStringLiteral("jam"), QString::fromLatin1(time)},
                   {QStringLiteral("suara"), QString::fromLatin1(sound)}};
        return BellJournal::line(due.addMSecs(40), QStringLiteral("bel"), fields) + QLatin1Char('\n');
    };
    const QDate yesterday = today.addDays(-1);
    // Yesterday starts in the rotated ".1" file, next to an older day's failure, and continues in
    // the current file. The check must therefore read both files.
    const QString journal = program.m_dir.filePath(QStringLiteral("jurnal-bel.log"));
    // The day began in the file rotated last.
    ASSERT_TRUE(writeFile(journal + QStringLiteral(".1"),
                          (bel(today.addDays(-3), "07:00:00", "/bel/lama.wav", "gagal", "berkas suara tidak ada") +
                           bel(yesterday, "07:00:00", "/bel/kosong.wav", "gagal", "berkas suara kosong"))
                              .toUtf8()));
    // Yesterday has one bell that rang, one with an unknown result and a failed manual
    // "bel-manual" line of another kind. Today's single bell rang.
    ASSERT_TRUE(writeFile(journal, (bel(yesterday, "07:45:00", "/bel/masuk.wav", "berbunyi") +
                                    bel(yesterday, "09:00:00", "/bel/lambat.wav", "belum-diketahui") +
                                    BellJournal::line(QDateTime(yesterday, QTime(10, 0)), QStringLiteral("bel-manual"),
                                                      {{QStringLiteral("hasil"), QStringLiteral("gagal")},
                                                       {QStringLiteral("suara"), QStringLiteral("/bel/manual.wav")}}) +
                                    QLatin1Char('\n') + bel(today, "00:00:01", "/bel/hari-ini.wav", "berbunyi"))
                                       .toUtf8()));

    const CheckReport report =
        BellCheck({program.folder, program.settings, program.locale, facts, sounds}, journal).run();
    const QString text = report.text();
    const QString day =
        program.locale.longDayName(yesterday.dayOfWeek()) + QLatin1Char(' ') + program.locale.dateText(yesterday);
    // Of yesterday's three "bel" lines, the failed one and the unknown one count as silent. A line
    // without a reason shows its result instead, as in "belum-diketahui".
    EXPECT_TRUE(text.contains(QStringLiteral("2 dari 3 bel pada %1 tidak berbunyi:").arg(day))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("07:00:00  /bel/kosong.wav: berkas suara kosong"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("09:00:00  /bel/lambat.wav: belum-diketahui"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Semua 1 bel hari ini berbunyi."))) << text.toStdString();
    for (const char* left : {"masuk.wav", "manual.wav", "lama.wav", "hari-ini.wav"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(left))) << left << "\n" << text.toStdString();
    EXPECT_EQ(report.exitStatus(), 0) << "a day gone by is history, not a problem of the computer now";
}

class NextBellsTest : public BellCheckTest
{
protected:
    // Formats the full upcoming-bell report for the given moment.
    QString nextAt(const QDateTime& now) { return NextBells(program.connection, program.locale).report(now); }
};

TEST_F(NextBellsTest, AroundMidnightTheRestOfTodayAndTomorrowsFirst)
{
    add(QStringLiteral("SENIN"), QStringLiteral("23:59:30"));
    add(QStringLiteral("SENIN"), QStringLiteral("23:59:30")); // the same second: rings once
    add(QStringLiteral("SELASA"), QStringLiteral("07:00:00"));
    add(QStringLiteral("SELASA"), QStringLiteral("00:00:10"));
    add(QStringLiteral("SELASA"), QStringLiteral("7:00")); // never rings, never listed

    NextBells next(program.connection, program.locale);
    const QDateTime beforeMidnight(QDate(2026, 12, 14), QTime(23, 59, 0));
    const QList<UpcomingBell> today = next.remainingToday(beforeMidnight);
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].at, QDateTime(QDate(2026, 12, 14), QTime(23, 59, 30)));
    EXPECT_EQ(next.firstTomorrow(beforeMidnight)->at, QDateTime(QDate(2026, 12, 15), QTime(0, 0, 10)));

    // At 23:59:45 no bell is left today. Tuesday's 00:00:10 is 15 s to midnight plus 10 s, so "25
    // detik" away.
    const QString report = nextAt(QDateTime(QDate(2026, 12, 14), QTime(23, 59, 45)));
    EXPECT_TRUE(report.contains(QStringLiteral("Tidak ada bel lagi hari ini."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Bel pertama besok (Selasa):\n  00:00:10"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("(dalam 25 detik)"))) << report.toStdString();

    // Just after midnight, Tuesday's bells are today's.
    const QString after = nextAt(QDateTime(QDate(2026, 12, 15), QTime(0, 0, 5)));
    EXPECT_TRUE(after.contains(QStringLiteral("Bel berikutnya hari ini (2):\n  00:00:10"))) << after.toStdString();
    // From 00:00:05 to 07:00:00 is 6 h 59 min 55 s.
    EXPECT_TRUE(after.contains(QStringLiteral("(dalam 6 jam 59 menit 55 detik)"))) << after.toStdString();
}

// Remaining times round up to whole seconds, and zero parts are left out. 4.7 s reads "5 detik",
// 60.5 s reads "1 menit 1 detik", and 59.999 s reads "1 menit". At or after the bell it reads
// "sekarang".
TEST(NextBellsTimeTest, HowLongUntilABellRoundsUpToWholeSeconds)
{
    const QDateTime bell(QDate(2026, 12, 14), QTime(8, 0, 0));
    const struct
    {
        QTime now;
        const char* expected;
    } cases[] = {
        {QTime(7, 59, 55, 300), "dalam 5 detik"}, // 4.7 s
        {QTime(7, 59, 55), "dalam 5 detik"},      // exactly 5 s
        {QTime(7, 59, 59, 999), "dalam 1 detik"}, {QTime(7, 58, 59, 500), "dalam 1 menit 1 detik"},
        {QTime(7, 59, 0, 1), "dalam 1 menit"},    {QTime(6, 59, 59, 1), "dalam 1 jam 1 detik"},
        {QTime(6, 0, 0), "dalam 2 jam"},          {QTime(8, 0, 0), "sekarang"},
        {QTime(8, 0, 0, 400), "sekarang"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextBells::inHowLong(QDateTime(bell.date(), c.now), bell), QString::fromUtf8(c.expected))
            << c.now.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
    }
}

TEST_F(NextBellsTest, DayWithoutBells)
{
    add(QStringLiteral("SENIN"), QStringLiteral("07:00:00"));
    // On Saturday 19 December only the Monday entry exists, so both today and Sunday are reported
    // as having no bells.
    const QString report = nextAt(QDateTime(QDate(2026, 12, 19), QTime(9, 0, 0))); // a Saturday
    EXPECT_TRUE(report.contains(QStringLiteral("Tidak ada bel lagi hari ini."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Besok (Minggu) tidak ada bel."))) << report.toStdString();
}

// A schedule the account may not read is a problem said in Indonesian with
// what to do: the group the account must be in, not "unable to open".
TEST_F(BellCheckTest, AScheduleThatMayNotBeReadNamesTheGroupLakri)
{
    // The connection is released so the check has to open the file itself.
    program.connection.release();
    const QByteArray file = QFile::encodeName(program.databasePath());
    // 0711 lets other accounts pass through the folder without listing it. 0600 keeps the file
    // readable only by its owner.
    ASSERT_EQ(::chmod(QFile::encodeName(program.dir()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(file.constData(), 0600), 0);
    QString text;
    if (::geteuid() != 0) {
        // Mode 0 shuts the owner out too when it is not root.
        ASSERT_EQ(::chmod(file.constData(), 0), 0);
        text = check().text();
    } else {
        // Root reads every file: the check runs in a child that gave root up.
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            // setgid must come before setuid, since an account that has given up root may no
            // longer change its group. 65534 is used as an unprivileged account.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            struct stat seen;
            // If the child cannot even stat the file, a folder higher up blocks it. Exit code 4
            // turns the test into a skip rather than a failure.
            if (::stat(file.constData(), &seen) != 0)
                ::_exit(4); // a folder above the test's is closed to other accounts

            const QByteArray report = check().text().toUtf8();
            const bool written = ::write(out[1], report.constData(), size_t(report.size())) == report.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(out[1]);
        QByteArray report;
        char buffer[4096];
        // Reads until end of file. That comes once the child exits, because the parent closed its
        // own write end.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, n);
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (WEXITSTATUS(status) == 4)
            GTEST_SKIP() << "the temporary folder cannot be reached by another account";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        text = QString::fromUtf8(report);
    }
    // The report must give the numeric SQLite code with ErrorText's wording, not SQLite's English
    // message.
    const QString expected = QStringLiteral("%1 - ").arg(SQLITE_CANTOPEN) + ErrorText::forSqliteError(SQLITE_CANTOPEN);
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("grup 'lakri'"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("unable to open"))) << text.toStdString();
}

// A file made to hang whoever reads it (Data a recursive view) or to change
// it is reported at once and never read.
TEST_F(BellCheckTest, ACraftedScheduleIsReportedAtOnce)
{
    program.connection.release();
    // Each crafted schedule replaces the database file in turn.
    for (const CraftedSchedule& crafted : craftedSchedules()) {
        SCOPED_TRACE(crafted.name);
        ASSERT_TRUE(writeCraftedSchedule(program.databasePath(), crafted));
        // If the check on a crafted file does not finish within 20 seconds, HangGuard reports it
        // with the file's name.
        HangGuard guard(20s, std::string("--check on a schedule crafted with a ") + crafted.name);
        const CheckReport report = check();
        EXPECT_EQ(report.exitStatus(), 1);
        // No entries are read and no sound file is probed. The first problem gives the
        // SQLITE_NOTADB code with its ErrorText wording.
        EXPECT_EQ(report.entryCount, 0);
        EXPECT_TRUE(problems(report).first().contains(QStringLiteral("%1 - ").arg(SQLITE_NOTADB) +
                                                      ErrorText::forSqliteError(SQLITE_NOTADB)))
            << report.text().toStdString();
        EXPECT_EQ(sounds.asked, 0);
    }
}

} // namespace
