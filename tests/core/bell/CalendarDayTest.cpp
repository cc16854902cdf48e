// The bell follows the school calendar: which timetable a day rings, or none
// on a holiday, chosen when the day's bells are read.
#include "bell/BellHeartbeat.h"
#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "shell/SettingsKeys.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "support/EngineTestProgram.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The month is fixed at December 2026, so the day argument alone picks the weekday.
QDateTime at(int day, int hour, int minute, int second)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second)); // the 14th is a Monday
}

class CalendarDayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The journal is made the engine's event sink before any heartbeat starts, so every day
        // choice reaches the journal file. RAMADAN is created so ranges can name a second
        // timetable that exists.
        program.engine.events = &journal;
        program.openSchedule();
        program.connection.timetable().removeAll();
        ASSERT_EQ(program.connection.timetableNames().create(QStringLiteral("RAMADAN")), TimetableNames::Problem::None);
    }
    void bell(const QString& timetable, const QString& day, const QString& time, const QString& sound)
    {
        program.connection.timetable(timetable).add({day, time, sound, QStringLiteral("BEL"), DayNames::number(day)});
    }
    qint64 range(int first, int last, const QString& timetable, const QString& note = {})
    {
        // Returns what calendar().add gives back; the journal's day lines print that value as
        // rentang=.
        return program.connection.calendar().add({0, QDate(2026, 12, first), QDate(2026, 12, last), timetable, note});
    }
    void startAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat = std::make_unique<BellHeartbeat>(program.engine);
        // The spy is attached before start(), so the choice made at start is the first recorded
        // text.
        chosen = std::make_unique<QSignalSpy>(heartbeat.get(), &BellHeartbeat::dayChosen);
        heartbeat->start();
        heartbeat->ticker().stop();
    }
    void tickAt(const QDateTime& now)
    {
        program.clock.set(now);
        heartbeat->beat();
    }
    QStringList chosenTexts() const
    {
        QStringList texts;
        for (const QList<QVariant>& signal : *chosen)
            texts << signal[0].toString();
        return texts;
    }
    // The journal's day lines, without their time: "tanggal=… jadwal=… …".
    QStringList dayLines()
    {
        // Flushing first puts buffered lines into the file, and a file that cannot be opened
        // yields no lines. Lines are split on tabs. Those whose second column is "hari" are kept,
        // with their first two columns dropped and the rest joined by spaces.
        writer.flush();
        QStringList lines;
        QFile file(writer.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QStringList columns = QString::fromUtf8(raw).split(QLatin1Char('\t'));
                if (columns.value(1) == QLatin1String("hari"))
                    lines << columns.mid(2).join(QLatin1Char(' '));
            }
        }
        return lines;
    }

    EngineTestProgram program;
    // Members are built in declaration order, so the writer exists before the journal that uses
    // it.
    JournalWriter writer{program.m_dir.filePath(QStringLiteral("state/jurnal-bel.log"))};
    BellJournal journal{writer, program.clock, program.sound};
    std::unique_ptr<BellHeartbeat> heartbeat;
    std::unique_ptr<QSignalSpy> chosen;
};

// A holiday rings no scheduled bell, but the power-off still comes.
TEST_F(CalendarDayTest, AHolidayRingsNothingButThePowerOffStillComes)
{
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("07:01"));
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("07:00:01"), QStringLiteral("/bel/a.wav"));
    bell(QStringLiteral("RAMADAN"), QStringLiteral("SENIN"), QStringLiteral("07:00:02"), QStringLiteral("/bel/b.wav"));
    range(14, 14, QStringLiteral("LIBUR"), QStringLiteral("Hari Guru"));
    // Monday the 14th lies in both ranges. The one-day holiday decides over the month-long
    // RAMADAN, so neither timetable's bell rings.
    range(1, 31, QStringLiteral("RAMADAN")); // longer: the holiday wins
    startAt(at(14, 7, 0, 0));
    for (int second = 1; second <= 3; ++second)
        tickAt(at(14, 7, 0, second));
    EXPECT_TRUE(program.sound.plays.isEmpty());
    EXPECT_EQ(chosenTexts(), QStringList({"Hari ini libur: Hari Guru"}));
    EXPECT_EQ(dayLines(), QStringList({"tanggal=2026-12-14 jadwal=LIBUR ket=Hari Guru rentang=1"}));

    // The 07:01 ShutD still powers off on the holiday.
    tickAt(at(14, 7, 1, 0));
    ASSERT_EQ(program.launcher.commands.size(), 1);
    EXPECT_EQ(program.launcher.commands[0].arguments, QStringList({"poweroff"}));
}

// Midnight into a holiday and out of it into another timetable; a range that
// ended the day before rings the regular week again, across the new year.
TEST_F(CalendarDayTest, MidnightSwitchesToTheNextDaysChoice)
{
    bell(QStringLiteral("REGULER"), QStringLiteral("SELASA"), QStringLiteral("00:00:01"), QStringLiteral("/r/selasa"));
    bell(QStringLiteral("REGULER"), QStringLiteral("RABU"), QStringLiteral("00:00:02"), QStringLiteral("/r/rabu"));
    bell(QStringLiteral("RAMADAN"), QStringLiteral("RABU"), QStringLiteral("00:00:03"), QStringLiteral("/p/rabu"));
    bell(QStringLiteral("REGULER"), QStringLiteral("KAMIS"), QStringLiteral("00:00:04"), QStringLiteral("/r/kamis"));
    range(15, 15, QStringLiteral("LIBUR"), QStringLiteral("Libur"));
    range(16, 16, QStringLiteral("RAMADAN"));
    // Starting at Monday 23:59:59 chooses REGULER, and each midnight chooses again. Tuesday, the
    // holiday, plays nothing. Wednesday plays RAMADAN's /p/rabu rather than REGULER's /r/rabu.
    // Thursday, outside every range, plays /r/kamis. That gives four choices and four journal
    // lines.
    startAt(at(14, 23, 59, 59));
    for (int day = 15; day <= 17; ++day) {
        tickAt(at(day - 1, 23, 59, 59));
        for (int second = 0; second <= 5; ++second)
            tickAt(at(day, 0, 0, second));
    }
    EXPECT_EQ(program.sound.plays, QStringList({"/p/rabu", "/r/kamis"}));
    EXPECT_EQ(chosenTexts(), QStringList({"Jadwal hari ini: REGULER", "Hari ini libur: Libur",
                                          "Jadwal hari ini: RAMADAN", "Jadwal hari ini: REGULER"}));
    EXPECT_EQ(dayLines().size(), 4);
}

// The program's own change of the calendar or of a timetable acts from the
// next second; a change that leaves today's choice as it was writes no line.
TEST_F(CalendarDayTest, AChangeOfTheCalendarChoosesTheDayAgainAndIsJournalledOnce)
{
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("09:00:02"), QStringLiteral("/r/1"));
    bell(QStringLiteral("RAMADAN"), QStringLiteral("SENIN"), QStringLiteral("09:00:03"), QStringLiteral("/p/1"));
    bell(QStringLiteral("RAMADAN"), QStringLiteral("SENIN"), QStringLiteral("09:00:05"), QStringLiteral("/p/2"));
    startAt(at(14, 9, 0, 0));
    tickAt(at(14, 9, 0, 1));
    // The range covers today and is added after the 09:00:01 beat, so RAMADAN is chosen from
    // 09:00:02. REGULER's /r/1 at 09:00:02 stays silent, and RAMADAN's /p/1 at 09:00:03 rings.
    const qint64 ramadan = range(10, 20, QStringLiteral("RAMADAN"));
    range(25, 25, QStringLiteral("LIBUR"), QStringLiteral("Natal")); // not today: nothing to tell
    for (int second = 2; second <= 3; ++second)
        tickAt(at(14, 9, 0, second));
    EXPECT_EQ(program.sound.plays, QStringList({"/p/1"}));

    // The timetable removed: its range names nothing and the regular week rings, saying why.
    ASSERT_EQ(program.connection.timetableNames().remove(QStringLiteral("RAMADAN")), TimetableNames::Problem::None);
    bell(QStringLiteral("REGULER"), QStringLiteral("SENIN"), QStringLiteral("09:00:05"), QStringLiteral("/r/2"));
    // With RAMADAN gone, the 09:00:04 beat chooses REGULER again and gives the reason, so /r/2
    // rings at 09:00:05 and /p/2 does not.
    tickAt(at(14, 9, 0, 4));
    tickAt(at(14, 9, 0, 5));
    EXPECT_EQ(program.sound.plays, QStringList({"/p/1", "/r/2"}));
    EXPECT_EQ(chosenTexts(), QStringList({"Jadwal hari ini: REGULER", "Jadwal hari ini: RAMADAN",
                                          "Jadwal hari ini: REGULER (jadwal RAMADAN tidak ada)"}));
    // Three lines are expected: the choice at start, the switch to RAMADAN with its range, and the
    // fallback with that range and its reason. The LIBUR range added for the 25th writes none.
    EXPECT_EQ(dayLines(),
              QStringList({"tanggal=2026-12-14 jadwal=REGULER",
                           QStringLiteral("tanggal=2026-12-14 jadwal=RAMADAN rentang=%1").arg(ramadan),
                           QStringLiteral("tanggal=2026-12-14 jadwal=REGULER rentang=%1 alasan=jadwal RAMADAN tidak "
                                          "ada, jadwal REGULER dipakai")
                               .arg(ramadan)}));
}

} // namespace
