// The built program, headless, ringing real schedule entries through the
// real sound pipeline into a file, and powering off through a stand-in systemctl.
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/SchoolCalendar.h"
#include "store/Timetable.h"
#include "store/TimetableNames.h"
#include "store/TimeText.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"
#include "support/Xvfb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

void indonesianLocale(ProgramRun& run)
{
    run.environment().remove(QStringLiteral("LC_ALL"));
    run.environment().remove(QStringLiteral("LC_TIME"));
    run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
}

QDateTime wholeSecond(const QDateTime& time)
{
    return QDateTime(time.date(), QTime(time.time().hour(), time.time().minute(), time.time().second()));
}

// Audio reaches a file in real time; appended, so an output opened afresh never empties it.
QString fileSink(const QString& path)
{
    return QStringLiteral("filesink location=\"%1\" sync=true append=true buffer-mode=unbuffered").arg(path);
}

void addEntry(ProgramRun& run, const QDateTime& at, const QString& sound)
{
    auto database = Database::openExisting(run.databasePath());
    Timetable(*database).add({DayNames::name(at.date().dayOfWeek()), TimeText::from(at.time()), sound,
                              QStringLiteral("UJI"), at.date().dayOfWeek()});
}

// A time zone that puts the next whole minute a few seconds ahead, so a
// power-off test waits seconds, not up to a minute. glibc reads "UTC-00:00:ss"
// as local time = UTC + ss seconds.
struct MinuteSoon
{
    QString tz;
    QDateTime localMinute; // the coming minute in that zone
    QDateTime at;          // when it comes, on this machine's clock
};

MinuteSoon minuteInAFewSeconds()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const int shift = (56 - utc.time().second() + 60) % 60; // local second 56 now
    const QDateTime local = utc.addSecs(shift);
    const QDateTime minute =
        QDateTime(local.date(), QTime(local.time().hour(), local.time().minute()), QTimeZone::utc()).addSecs(60);
    return {QStringLiteral("UTC-00:00:%1").arg(shift, 2, 10, QLatin1Char('0')), minute,
            QDateTime::currentDateTime().addMSecs(local.msecsTo(minute))};
}

// A PATH holding nothing but a stand-in systemctl that logs its arguments.
class StandInSystemctl
{
public:
    StandInSystemctl()
    {
        QFile standIn(bin.filePath(QStringLiteral("systemctl")));
        if (standIn.open(QIODevice::WriteOnly)) {
            standIn.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(log()).toUtf8());
            standIn.setPermissions(standIn.permissions() | QFile::ExeOwner);
        }
    }
    QString path() const { return bin.path(); }
    QString log() const { return bin.filePath(QStringLiteral("systemctl.log")); }
    QByteArray logged() const
    {
        QFile file(log());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir bin;
};

// A run of a copy of the program folder on the Indonesian week, its audio
// recorded into a file.
struct RecordedRun
{
    RecordedRun()
    {
        run.writeSettings({{QStringLiteral("SoundSink"), fileSink(audio)}});
        indonesianLocale(run);
    }
    ProgramRun run;
    QTemporaryDir out;
    const QString audio = out.filePath(QStringLiteral("bells.raw"));
};

TEST(BellProgramTest, TheShippedScheduleRingsFromACopiedProgramFolderAtItsSecond)
{
    RecordedRun recorded; // a copy of the program folder somewhere else
    auto& [run, out, audio] = recorded;

    // The shipped first entry, moved to a few seconds from now, keeps its stored sound path.
    const QDateTime due = wholeSecond(QDateTime::currentDateTime().addSecs(4));
    {
        auto database = Database::openExisting(run.databasePath());
        const QString sound =
            database->query(QStringLiteral("SELECT Data FROM Data WHERE id = 1")).value(QStringLiteral("Data"));
        ASSERT_FALSE(QDir::isAbsolutePath(sound)) << sound.toStdString();
        database->execute(QStringLiteral("UPDATE Data SET Hari = ?, Jam = ?, idHr = ? WHERE id = 1"),
                          {DayNames::name(due.date().dayOfWeek()), TimeText::from(due.time()), due.date().dayOfWeek()});
    }
    QProcess& program = run.start();
    const qint64 delay = ProgramRun::audioAfter(program, audio, due);
    ASSERT_GE(delay, 0) << "no audio reached the output";
    EXPECT_LT(delay, 500) << "rang late";
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

TEST(BellProgramTest, AnUndecodableSoundSilencesNoLaterBell)
{
    RecordedRun recorded;
    auto& [run, out, audio] = recorded;
    {
        QFile text(run.dir() + QStringLiteral("/Sound/rusak.wav"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Ini bukan suara, hanya teks yang diberi nama .wav\n");
    }
    const QDateTime first = wholeSecond(QDateTime::currentDateTime().addSecs(4));
    addEntry(run, first, QStringLiteral("Sound/rusak.wav"));
    // Five seconds apart: each chime (about four seconds) has ended before the next bell.
    addEntry(run, first.addSecs(5), QStringLiteral("sound/PEMBUKA.MP3")); // stored in other letters
    addEntry(run, first.addSecs(10), QStringLiteral("Sound/Penutup.mp3"));

    QProcess& program = run.start();
    for (int bell : {1, 2}) {
        const qint64 delay = ProgramRun::audioAfter(program, audio, first.addSecs(5 * bell));
        EXPECT_GE(delay, 0) << "good bell " << bell << " was silent";
        EXPECT_LT(delay, 500) << "good bell " << bell << " rang late";
    }
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

TEST(BellProgramTest, AScheduleCopiedOverTheRunningOneRingsItsOwnBell)
{
    // A bell box gets its timetable this way: a backup copied in place while Lakri runs.
    RecordedRun recorded;
    auto& [run, out, audio] = recorded;
    QProcess& program = run.start();
    const QString journal = run.environment().value(QStringLiteral("XDG_STATE_HOME")) + "/Lakri/jurnal-bel.log";
    ASSERT_TRUE(eventually([&] {
        QFile file(journal);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("mulai");
    })) << "the program did not start";

    const QString backup = out.filePath(QStringLiteral("cadangan.db3"));
    ASSERT_TRUE(QFile::copy(run.databasePath(), backup));
    const QDateTime bell = wholeSecond(QDateTime::currentDateTime().addSecs(4));
    {
        auto database = Database::openExisting(backup);
        Timetable(*database).add({DayNames::name(bell.date().dayOfWeek()), TimeText::from(bell.time()),
                                  QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("UJI"), bell.date().dayOfWeek()});
    }
    ASSERT_TRUE(writeFile(run.databasePath(), bytesOf(backup))); // in place, as cp does

    const qint64 delay = ProgramRun::audioAfter(program, audio, bell);
    EXPECT_GE(delay, 0) << "the copied schedule's bell was silent";
    EXPECT_LT(delay, 500) << "the copied schedule's bell rang late";
}

QByteArray journalOf(const QProcessEnvironment& env)
{
    return bytesOf(env.value(QStringLiteral("XDG_STATE_HOME")) + QStringLiteral("/Lakri/jurnal-bel.log"));
}

// The journal's lines of one kind ("hari", "bel").
QList<QByteArray> journalLines(const QProcessEnvironment& env, const QByteArray& kind)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : journalOf(env).split('\n')) {
        if (line.contains('\t' + kind + '\t'))
            lines << line;
    }
    return lines;
}

void addRange(ProgramRun& run, const CalendarRange& range)
{
    auto database = Database::openExisting(run.databasePath());
    SchoolCalendar(*database).add(range);
}

TEST(BellProgramTest, OnAHolidayTheBellIsSilentAndTheJournalSaysWhy)
{
    RecordedRun recorded;
    auto& [run, out, audio] = recorded;
    const QDateTime due = wholeSecond(QDateTime::currentDateTime().addSecs(4));
    addEntry(run, due, QStringLiteral("Sound/Pembuka.mp3"));
    addRange(run, {0, due.date(), due.date(), CalendarRange::kHoliday, QStringLiteral("Libur uji")});

    QProcess& program = run.start();
    EXPECT_EQ(ProgramRun::audioAfter(program, audio, due), -1) << "a bell rang on a holiday";
    EXPECT_TRUE(ProgramRun::isRunning(program));
    const QList<QByteArray> days = journalLines(run.environment(), "hari");
    ASSERT_FALSE(days.isEmpty()) << journalOf(run.environment()).toStdString();
    EXPECT_TRUE(days.first().contains("\tjadwal=LIBUR\t") && days.first().contains("\tket=Libur uji"))
        << days.first().toStdString();
    EXPECT_TRUE(journalLines(run.environment(), "bel").isEmpty()) << journalOf(run.environment()).toStdString();
}

TEST(BellProgramTest, InARamadanRangeTheRamadanBellRingsAndTheRegularOneDoesNot)
{
    RecordedRun recorded;
    auto& [run, out, audio] = recorded;
    // The regular bell first: the Ramadan chime (about four seconds) would hide a later one.
    const QDateTime regular = wholeSecond(QDateTime::currentDateTime().addSecs(4));
    const QDateTime ramadan = regular.addSecs(5);
    addEntry(run, regular, QStringLiteral("Sound/Pembuka.mp3"));
    {
        auto database = Database::openExisting(run.databasePath());
        TimetableNames(*database).create(QStringLiteral("RAMADAN"));
        Timetable(*database, QStringLiteral("RAMADAN"))
            .add({DayNames::name(ramadan.date().dayOfWeek()), TimeText::from(ramadan.time()),
                  QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("UJI"), ramadan.date().dayOfWeek()});
        SchoolCalendar(*database).add({0, regular.date().addDays(-3), ramadan.date().addDays(20),
                                       QStringLiteral("RAMADAN"), QStringLiteral("Bulan puasa")});
    }

    QProcess& program = run.start();
    EXPECT_EQ(ProgramRun::audioAfter(program, audio, regular), -1) << "the regular week's bell rang";
    const qint64 delay = ProgramRun::audioAfter(program, audio, ramadan);
    EXPECT_GE(delay, 0) << "the RAMADAN bell was silent";
    EXPECT_LT(delay, 500) << "the RAMADAN bell rang late";
    const QList<QByteArray> days = journalLines(run.environment(), "hari");
    ASSERT_FALSE(days.isEmpty());
    EXPECT_TRUE(days.first().contains("\tjadwal=RAMADAN\t")) << days.first().toStdString();
}

TEST(BellProgramTest, TwoUsersCopiesOnOneScheduleRingEachBellOnceAndTheOtherTakesOverWhenTheRingerEnds)
{
    RecordedRun recorded; // the first user, and the program folder with its schedule
    auto& [run, out, audio] = recorded;
    QTemporaryDir otherHome; // a second user's desktop session on the same computer
    const QProcessEnvironment other = run.otherUser(otherHome.path());
    const QString otherAudio = out.filePath(QStringLiteral("bells-2.raw"));
    const QString otherSettings = other.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/Lakri");
    ASSERT_TRUE(QDir().mkpath(otherSettings));
    ASSERT_TRUE(writeFile(otherSettings + QStringLiteral("/settings.json"),
                          QJsonDocument(QJsonObject{{QStringLiteral("Config"),
                                                     QJsonObject{{QStringLiteral("SoundSink"), fileSink(otherAudio)}}}})
                              .toJson()));

    // Seven seconds apart: a chime (about four seconds) has ended before the next bell.
    const QDateTime first = wholeSecond(QDateTime::currentDateTime().addSecs(7));
    const QDateTime second = first.addSecs(7);
    addEntry(run, first, QStringLiteral("Sound/Pembuka.mp3"));
    addEntry(run, second, QStringLiteral("Sound/Penutup.mp3"));
    QProcess* copies[2] = {&run.start(), &run.startWith(other)};
    const QString audios[2] = {audio, otherAudio};
    const QProcessEnvironment envs[2] = {run.environment(), other};

    // Which copies' outputs grow within two seconds of the boundary. The first
    // bell heard ends the wait for a bell; that a running copy stays silent has
    // no sign but the time passing, so it is given the rest of the two seconds.
    auto rangAt = [&](const QDateTime& boundary) {
        while (QDateTime::currentDateTime() < boundary.addMSecs(-150))
            QThread::msleep(5);
        const qint64 before[2] = {QFileInfo(audios[0]).size(), QFileInfo(audios[1]).size()};
        const auto grew = [&](int i) { return QFileInfo(audios[i]).size() > before[i]; };
        const QDateTime end = boundary.addMSecs(1850);
        eventually([&] { return grew(0) || grew(1); },
                   int(std::max<qint64>(0, QDateTime::currentDateTime().msecsTo(end))));
        for (int i : {0, 1}) {
            while (!grew(i) && ProgramRun::isRunning(*copies[i]) && QDateTime::currentDateTime() < end)
                QThread::msleep(5);
        }
        QList<int> rang;
        for (int i : {0, 1}) {
            if (grew(i))
                rang << i;
        }
        return rang;
    };
    const QList<int> rang = rangAt(first);
    ASSERT_EQ(rang.size(), 1) << "copies that rang the first bell: " << rang.size();
    const int ringer = rang.first();
    const int otherCopy = 1 - ringer;
    ASSERT_TRUE(ProgramRun::isRunning(*copies[otherCopy])) << "the second copy did not run beside the first";
    EXPECT_EQ(journalOf(envs[otherCopy]).count("bel-dibunyikan-lain"), 1) << journalOf(envs[otherCopy]).toStdString();

    copies[ringer]->kill(); // the ringing copy ends as abruptly as it can
    copies[ringer]->waitForFinished(3000);
    EXPECT_EQ(rangAt(second), QList<int>({otherCopy})) << "the remaining copy did not ring the next bell";
}

TEST(BellProgramTest, PowerOffStartsSystemctlAndEndsTheProgram)
{
    ProgramRun run;
    StandInSystemctl systemctl;
    // The program's PATH holds nothing but the stand-in: the real command is out of its reach.
    run.environment().insert(QStringLiteral("PATH"), systemctl.path());
    const MinuteSoon minute = minuteInAFewSeconds();
    run.environment().insert(QStringLiteral("TZ"), minute.tz);
    run.writeSettings({{QStringLiteral("ShutD"), minute.localMinute.toString(QStringLiteral("HH:mm"))},
                       {QStringLiteral("SoundSink"), QStringLiteral("fakesink sync=true")}});

    QProcess& program = run.start();
    ASSERT_TRUE(program.waitForFinished(int(QDateTime::currentDateTime().msecsTo(minute.at)) + 5000))
        << "the program did not end at the power-off time";
    EXPECT_GE(QDateTime::currentDateTime().addMSecs(100), minute.at) << "ended early";
    EXPECT_EQ(program.exitCode(), 0);
    ASSERT_TRUE(eventually([&] { return !systemctl.logged().isEmpty(); })) << "systemctl was not started";
    EXPECT_EQ(systemctl.logged(), "poweroff\n");
}

TEST(BellProgramTest, APowerOffCommandThatCannotStartKeepsTheProgramRunningAndSaysWhy)
{
    ProgramRun run;
    QTemporaryDir emptyBin; // no systemctl anywhere on PATH
    run.environment().insert(QStringLiteral("PATH"), emptyBin.path());
    const MinuteSoon minute = minuteInAFewSeconds();
    run.environment().insert(QStringLiteral("TZ"), minute.tz);
    run.writeSettings({{QStringLiteral("ShutD"), minute.localMinute.toString(QStringLiteral("HH:mm"))}});

    QProcess& program = run.start({}, true);
    QByteArray errors;
    ASSERT_FALSE(program.waitForFinished(int(QDateTime::currentDateTime().msecsTo(minute.at)) + 2000))
        << "the program ended although the computer stays on: " << program.readAllStandardError().toStdString();
    errors = program.readAllStandardError();
    EXPECT_TRUE(errors.contains("systemctl")) << errors.toStdString();
}

TEST(BellProgramTest, ASoundServerThatNeverAnswersStopsNeitherTheClockNorItsTicks)
{
    Xvfb xvfb;
    if (!xvfb.isRunning())
        GTEST_SKIP() << "Xvfb is not installed";
    QTemporaryDir dir;
    QLocalServer server; // accepts and never says a word
    ASSERT_TRUE(server.listen(dir.filePath(QStringLiteral("native"))));

    ProgramRun run;
    StandInSystemctl systemctl;
    run.environment().insert(QStringLiteral("PATH"), systemctl.path());
    run.environment().insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server.fullServerName());
    const MinuteSoon minute = minuteInAFewSeconds();
    run.environment().insert(QStringLiteral("TZ"), minute.tz);
    // The machine's own output choice, which meets the silent server first.
    run.writeSettings({{QStringLiteral("ShutD"), minute.localMinute.toString(QStringLiteral("HH:mm"))}});

    QProcess& program = run.start(xvfb.display());
    EXPECT_FALSE(xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$")).isEmpty())
        << "the clock was not drawn";
    // The power-off at its minute proves the ticks went on.
    ASSERT_TRUE(program.waitForFinished(int(QDateTime::currentDateTime().msecsTo(minute.at)) + 5000))
        << "the clock stopped ticking";
    EXPECT_EQ(systemctl.logged(), "poweroff\n");
}

} // namespace
