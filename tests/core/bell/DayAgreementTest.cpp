#include "bell/BellCheck.h"
#include "bell/NextBells.h"
#include "bell/TodaysBells.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Seven regional day names, Monday first.
class NamedDays final : public LocaleInfo
{
public:
    explicit NamedDays(QStringList names) : m_names(std::move(names)) {}
    QString longDayName(int day) const override { return m_names.value(day - 1); }
    QString dateText(const QDate& date) const override { return date.toString(Qt::ISODate); }
    QString timeText(const QTime& time) const override { return time.toString(); }

private:
    QStringList m_names;
};

// Day names as files made by hand or by other programs hold them.
const char* const kStoredDays[] = {
    "SENIN", "senin", "Senin",  " SENIN", "SENIN ", "SEN%N",  "SEN_N",  "%",       "_",      "S%",
    "SÉNIN", "sénin", "Sénin",  "Monday", "Lundi",  "MONTAG", "",       "SELASA",  "sElAsA", "RABU\t",
    "KAMIS", "JUMAT", "JUM'AT", "Jumat",  "SABTU",  "MINGGU", "minggu", "MINGGU ", "AHAD",   "ŞENIN",
};

class DayAgreementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
        QDir(program.dir()).mkpath(QStringLiteral("Sound"));
        QFile sound(program.dir() + QStringLiteral("/Sound/bel.mp3"));
        ASSERT_TRUE(sound.open(QIODevice::WriteOnly));
        sound.write("ID3");
        // Each stored day name at a second of its own, and once more at a shared
        // second, where the first of a day rings and the others never do.
        int n = 0;
        for (const char* day : kStoredDays) {
            add(QString::fromUtf8(day), TimeText::from(8, n / 60, n % 60));
            ++n;
            add(QString::fromUtf8(day), QStringLiteral("09:00:00"));
        }
        // A day name that is NULL rings on no day.
        Database::openExisting(program.databasePath())
            ->execute(QStringLiteral("INSERT INTO Data VALUES (NULL, '09:30:00', 'Sound/bel.mp3', 'TANPA HARI', 1, "
                                     "(SELECT max(id) FROM Data) + 1)"));
        times << QStringLiteral("09:30:00");
    }
    void add(const QString& day, const QString& time)
    {
        const QString note = QStringLiteral("E%1").arg(++added);
        program.connection.timetable().add({day, time, QStringLiteral("Sound/bel.mp3"), note, 1});
        times << time;
    }

    // The notes of the entries that ring on the date, as each path finds them.
    QSet<QString> bellRings(LocaleInfo& locale, const QDate& date)
    {
        TodaysBells bells(program.connection, locale);
        bells.resolve(date);
        QSet<QString> rung;
        for (const QString& time : std::as_const(times)) {
            if (const BellEntry* due = bells.at(QDateTime(date, QTime::fromString(time, QStringLiteral("HH:mm:ss")))))
                rung << due->note;
        }
        return rung;
    }
    QSet<QString> nextLists(LocaleInfo& locale, const QDate& date)
    {
        QSet<QString> listed;
        for (const UpcomingBell& bell :
             NextBells(program.connection, locale).remainingToday(QDateTime(date, QTime(0, 0))))
            listed << bell.description;
        return listed;
    }
    // What the old per-second lookup in SQL found: the first row of a day name LIKE the regional one.
    QSet<QString> sqlRings(const QString& regional)
    {
        auto database = Database::openReadOnly(program.databasePath());
        QSet<QString> rung;
        for (const QString& second : std::as_const(times)) {
            const QueryResult found = database->query(
                QStringLiteral("SELECT * FROM Data WHERE Hari LIKE ? AND Jam = ? "), {regional, second});
            if (!found.atEnd())
                rung << found.value(QStringLiteral("Ket"));
        }
        return rung;
    }

    EngineTestProgram program;
    FakeSystemFacts facts;
    EverySoundPlays sounds;
    int added = 0;
    QSet<QString> times; // every second that holds an entry
};

TEST_F(DayAgreementTest, TheBellNextAndTheSqlLookupRingTheSameEntriesOnEveryDayInAnyLocale)
{
    const QList<QStringList> locales = {
        {"Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu", "Minggu"},
        {"SENIN", "selasa", "RABU", "kamis", "JUMAT", "sabtu", "MINGGU"},
        {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
        {"Sénin", "SÉLASA", "R_BU", "K%", "%", "_", "MINGGU "},
        {"SÉNIN", "S_N_N", "%N%", "", "ŞENIN", "JUM'AT", "Ahad"},
    };
    const QDate monday(2026, 12, 14);
    for (const QStringList& names : locales) {
        NamedDays locale(names);
        for (int day = 1; day <= 7; ++day) {
            const QDate date = monday.addDays(day - 1);
            const QSet<QString> bell = bellRings(locale, date);
            const std::string regional = names.value(day - 1).toStdString();
            EXPECT_EQ(bell, sqlRings(names.value(day - 1))) << regional;
            EXPECT_EQ(nextLists(locale, date), bell) << regional;
        }
    }
}

TEST_F(DayAgreementTest, CheckCallsNeverRingingExactlyTheEntriesTheBellNeverRings)
{
    // The Indonesian regional names, as --check assumes them.
    const QDate monday(2026, 12, 14);
    QSet<QString> rungThisWeek;
    for (int day = 1; day <= 7; ++day)
        rungThisWeek += bellRings(program.locale, monday.addDays(day - 1));
    ASSERT_FALSE(rungThisWeek.isEmpty());

    const CheckReport report = BellCheck({program.folder, program.settings, program.locale, facts, sounds}).run();
    // "Entri 12 (...)": the entries a finding says never ring.
    QSet<qint64> never;
    for (const CheckFinding& finding : report.findings) {
        if (finding.kind == CheckFinding::Kind::Problem &&
            finding.text.contains(QStringLiteral("tidak pernah berbunyi")) &&
            finding.text.startsWith(QStringLiteral("Entri ")))
            never << finding.text.section(QLatin1Char(' '), 1, 1).toLongLong();
    }
    QSet<QString> checkRings;
    for (const BellEntry& entry : program.connection.timetable().listAll()) {
        if (!never.contains(entry.id))
            checkRings << entry.note;
    }
    EXPECT_EQ(checkRings, rungThisWeek) << report.text().toStdString();
}

} // namespace
