/*
 * Drives CommandLine::answer with a made-up computer and checks what it prints, where it prints it
 * and the status it returns. Each call gets the program's folder, settings, locale and clock, plus
 * fake system facts and a sound probe on which every sound plays. It covers the power-off finding
 * of the check, the calendar plan with its day count, and calendar import and export through a
 * file. Both stdout and stderr are captured around each call and compared with the expected
 * Indonesian text.
 */
#include "app/CommandLine.h"
#include "calendar/IcsCalendar.h"
#include "calendar/IcsTransfer.h"
#include "platform/ErrorText.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/SettingsKeys.h"
#include "store/Database.h"
#include "support/CalendarFixtures.h"
#include "support/DiskFaults.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// `lakri --check` looks at the computer through what main() hands it, so
// every finding can be shown with a computer made up for the test.
class CommandLineCheckTest : public ::testing::Test
{
protected:
    // Passes the fixture's own facts and sounds, so whatever a case sets on facts still holds for
    // the next call.
    QString answer(const QString& option, int& status)
    {
        testing::internal::CaptureStdout();
        status = CommandLine::answer({option},
                                     {program.folder, program.settings, program.locale, program.clock, facts, sounds});
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }

    EngineTestProgram program;
    FakeSystemFacts facts;
    EverySoundPlays sounds;
};

TEST_F(CommandLineCheckTest, ThePowerOffFindingComesFromTheFactsAndTheStoredTime)
{
    // Each row stores one power-off time and says whether the power-off command is found.
    const struct
    {
        const char* shutD;
        bool found;
        const char* finding;
        // The status is checked only for rows that are problems; the other rows leave it
        // unchecked.
        bool problem; // the check then ends with status 1
    } cases[] = {
        {"15:30", true, "Komputer dimatikan otomatis setiap hari pukul 15:30:00.", false},
        {"15:30", false, "Komputer seharusnya dimatikan pukul 15:30:00, tetapi perintah \"systemctl\" tidak ditemukan.",
         true},
        {"0", false, "Komputer tidak dimatikan otomatis.", false},
        {"7:30", true, "Waktu mematikan komputer \"7:30\" tidak pernah tercapai", true},
    };
    // The settings and the facts are shared by every row, so each row overwrites both before it
    // asks.
    for (const auto& c : cases) {
        ASSERT_TRUE(program.settings.write(SettingsKeys::ShutD, QString::fromLatin1(c.shutD)));
        facts.powerOffFound = c.found;
        int status = -1;
        const QString out = answer(QStringLiteral("--check"), status);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.finding))) << c.shutD << "\n" << out.toStdString();
        // Whatever the power-off row, the check also names the sound output the fake facts report.
        EXPECT_TRUE(out.contains(QStringLiteral("pulsesink"))) << "the output named by the facts";
        if (c.problem) {
            EXPECT_EQ(status, 1) << c.shutD;
        }
    }
    // Only the last command asked about is recorded, so this shows the power-off check looked for
    // systemctl.
    EXPECT_EQ(facts.askedFor, "systemctl");
}

// `--kalender [HARI]` prints the plan from the clock's day on; a count that
// is not 1..366 is refused on stderr with status 2.
TEST_F(CommandLineCheckTest, CalendarPrintsTheDaysAheadAndRefusesABadCount)
{
    // The holiday is written through a connection of the test's own and that connection is
    // released, so the command line opens the file by itself.
    program.openSchedule();
    program.connection.calendar().add(
        {0, QDate(2026, 12, 15), QDate(2026, 12, 15), QStringLiteral("LIBUR"), QStringLiteral("Hari Guru")});
    program.connection.release();
    const struct
    {
        QStringList arguments;
        int status;
        // Without a count the plan covers 14 days, so 15 lines; with "3" it covers 3 days, so 4
        // lines.
        int lines; // of the plan, heading included; 0: refused
    } cases[] = {
        {{QStringLiteral("--kalender")}, 0, 15},
        {{QStringLiteral("--kalender"), QStringLiteral("3")}, 0, 4},
        {{QStringLiteral("--kalender"), QStringLiteral("--next")}, 0, 15}, // an option is no count
        {{QStringLiteral("--kalender"), QStringLiteral("0")}, 2, 0},
        {{QStringLiteral("--kalender"), QStringLiteral("367")}, 2, 0},
        {{QStringLiteral("--kalender"), QStringLiteral("dua")}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Refused counts are still taken by the command line, so the program never gets past it.
        EXPECT_TRUE(CommandLine::isAnswered(c.arguments));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = CommandLine::answer(
            c.arguments, {program.folder, program.settings, program.locale, program.clock, facts, sounds});
        const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
        const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(status, c.status);
        if (c.lines == 0) {
            EXPECT_TRUE(out.isEmpty());
            EXPECT_TRUE(err.contains(QStringLiteral("tulis angka 1 sampai 366"))) << err.toStdString();
            continue;
        }
        EXPECT_EQ(out.count(u'\n'), c.lines) << out.toStdString();
        // The clock's day is Monday 14/12/2026, and the heading counts one line fewer than the
        // plan; for 15 lines it reads "Rencana 14 hari".
        EXPECT_TRUE(out.startsWith(QStringLiteral("Rencana %1 hari mulai Senin, 14/12/2026:\n").arg(c.lines - 1)));
        // The holiday on 15/12 is the second day, so it appears even in the three-day plan.
        EXPECT_TRUE(out.contains(QStringLiteral("  15/12/2026  Selasa  LIBUR: Hari Guru (tanpa bel)\n")))
            << out.toStdString();
    }
}

// What a terminal answer printed, and its exit status.
struct Answered
{
    // Stays -1 only when answer was never reached.
    int status = -1;
    QString out;
    QString err;
};

// Makes fresh facts and sounds for each call, so no finding carries over from an earlier call.
Answered answerOn(EngineTestProgram& program, const QStringList& arguments)
{
    FakeSystemFacts facts;
    EverySoundPlays sounds;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Answered answered;
    answered.status = CommandLine::answer(
        arguments, {program.folder, program.settings, program.locale, program.clock, facts, sounds});
    answered.out = QString::fromStdString(testing::internal::GetCapturedStdout());
    answered.err = QString::fromStdString(testing::internal::GetCapturedStderr());
    return answered;
}

// `--kalender-impor FILE` prints the tab's summary and stores every range, or
// says on stderr why it stored none (status 1; 2 without a file).
TEST(CommandLineCalendarFileTest, ImportPrintsTheSummaryThenStoresAllOrSaysWhyNothing)
{
    const struct
    {
        const char* name;
        // Nothing is written for an empty value, so the import finds no file at that path.
        QByteArray bytes; // the file's; empty: no file there
        bool locked;      // another program holds the schedule's write lock
        int status;
        const char* said; // on stdout when stored, else on stderr
        // How many ranges the calendar holds afterwards; 0 shows a failed import stored nothing at
        // all.
        qsizetype stored;
    } cases[] = {
        {"a calendar", kSchoolCalendarIcs, false, 0, "Jadwal PTS belum ada di sini", 2},
        {"not a calendar", "bukan kalender", false, 1, "bukan berkas kalender iCalendar", 0},
        {"missing", {}, false, 1, "tidak ditemukan", 0},
        {"too large", QByteArray(IcsTransfer::kLargestFile + 1, 'x'), false, 1, "terlalu besar", 0},
        {"schedule locked", kSchoolCalendarIcs, true, 1, "Kalender tidak diubah: jadwal", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineTestProgram program;
        const QString path = program.dir() + QStringLiteral("/libur.ics");
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(writeFile(path, c.bytes));
        }
        std::unique_ptr<Database> writer;
        if (c.locked) {
            writer = Database::openExisting(program.databasePath());
            // BEGIN IMMEDIATE takes the schedule's write lock on a separate connection and holds
            // it until writer.reset() below, so the import must fail while the lock is held.
            writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
        }
        const Answered answered = answerOn(program, {QStringLiteral("--kalender-impor"), path});
        writer.reset();
        EXPECT_EQ(answered.status, c.status);
        // A success is reported on stdout and a failure on stderr, so the expected words are
        // looked for there.
        const QString& said = c.status == 0 ? answered.out : answered.err;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
        if (c.status == 0) {
            // Reads the same calendar for the clock's day, so the printed summary can be compared
            // with what IcsCalendar itself makes of it.
            const IcsImport read = IcsCalendar::read(kSchoolCalendarIcs, program.clock.now().date());
            EXPECT_TRUE(answered.out.startsWith(read.summary())) << answered.out.toStdString();
            EXPECT_TRUE(answered.out.contains(QStringLiteral("1 acara berjam dilewati")));
            EXPECT_TRUE(answered.out.endsWith(QStringLiteral("2 rentang tanggal sudah disimpan ke kalender.\n")));
        } else {
            EXPECT_TRUE(answered.err.contains(QStringLiteral("Kalender tidak diubah"))) << answered.err.toStdString();
        }
        // Reopens the file after the command has released it, to count what was really stored.
        program.openSchedule();
        EXPECT_EQ(program.connection.calendar().list().size(), c.stored);
    }

    EngineTestProgram program;
    // Without a file name the status is 2 and a usage line is printed, not an import error.
    const Answered bare = answerOn(program, {QStringLiteral("--kalender-impor")});
    EXPECT_EQ(bare.status, 2);
    EXPECT_TRUE(bare.err.contains(QStringLiteral("lakri --kalender-impor kalender.ics"))) << bare.err.toStdString();
}

// `--kalender-ekspor FILE` writes what another computer imports to the same
// plan; a full disk keeps the old file whole and says why (status 1).
TEST(CommandLineCalendarFileTest, ExportCarriesThePlanAndAFailureKeepsTheOldFile)
{
    EngineTestProgram here;
    here.openSchedule();
    // The RAMADAN timetable name is made first, and the range below uses it; the receiving
    // schedule gets the same name before it imports.
    here.connection.timetableNames().create(QStringLiteral("RAMADAN"));
    here.connection.calendar().add(
        {0, QDate(2026, 12, 15), QDate(2027, 1, 20), QStringLiteral("RAMADAN"), QStringLiteral("Puasa")});
    here.connection.calendar().add(
        {0, QDate(2026, 12, 25), QDate(2026, 12, 25), QStringLiteral("LIBUR"), QStringLiteral("Natal")});
    here.connection.release();
    const QString path = here.dir() + QStringLiteral("/kalender.ics");
    const Answered exported = answerOn(here, {QStringLiteral("--kalender-ekspor"), path});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    // The printed line is exactly the export text for two ranges, followed by one newline.
    EXPECT_EQ(exported.out, IcsTransfer::exportedText(path, 2) + u'\n');

    EngineTestProgram there;
    there.openSchedule();
    there.connection.timetableNames().create(QStringLiteral("RAMADAN"));
    there.connection.release();
    const Answered imported = answerOn(there, {QStringLiteral("--kalender-impor"), path});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // Sixty days from 14/12/2026 runs past 20/1/2027, so the plan covers both the Christmas
    // holiday and the whole RAMADAN range.
    const QStringList plan{QStringLiteral("--kalender"), QStringLiteral("60")};
    const QString planHere = answerOn(here, plan).out;
    EXPECT_TRUE(planHere.contains(QStringLiteral("LIBUR: Natal"))) << planHere.toStdString();
    // Matching plans on both computers show the export carried every range that changes a day.
    EXPECT_EQ(answerOn(there, plan).out, planHere);

    // The file is read before a third range is added, so an export that got through would change
    // it and be caught.
    const QByteArray written = bytesOf(path);
    here.openSchedule();
    here.connection.calendar().add(
        {0, QDate(2027, 4, 1), QDate(2027, 4, 1), QStringLiteral("LIBUR"), QStringLiteral("Baru")});
    here.connection.release();
    Answered full;
    {
        // The disk stays full only inside this block; DiskFaults ends it when it goes out of
        // scope.
        DiskFaults disk;
        disk.full();
        full = answerOn(here, {QStringLiteral("--kalender-ekspor"), path});
    }
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(bytesOf(path), written) << "the old file stays whole";
    EXPECT_TRUE(full.out.isEmpty());
    // After the log's own line (in English, for the technician's log), the reason staff read.
    const QString said = QStringLiteral("%1 %2 (kode %3)\n")
                             .arg(IcsTransfer::notExportedText(path), ErrorText::forSystemError(ENOSPC))
                             .arg(ENOSPC);
    EXPECT_TRUE(full.err.endsWith(said)) << full.err.toStdString();
    // No hidden .kalender.ics staging file may be left beside the target after the failure.
    EXPECT_TRUE(QDir(here.dir()).entryList({QStringLiteral(".kalender.ics*")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
