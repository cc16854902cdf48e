#include "app/CommandLine.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/SettingsKeys.h"
#include "support/EngineTestProgram.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace {

// `lakri --check` looks at the computer through what main() hands it, so
// every finding can be shown with a computer made up for the test.
class CommandLineCheckTest : public ::testing::Test
{
protected:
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
    const struct
    {
        const char* shutD;
        bool found;
        const char* finding;
        bool problem; // the check then ends with status 1
    } cases[] = {
        {"15:30", true, "Komputer dimatikan otomatis setiap hari pukul 15:30:00.", false},
        {"15:30", false, "Komputer seharusnya dimatikan pukul 15:30:00, tetapi perintah \"systemctl\" tidak ditemukan.",
         true},
        {"0", false, "Komputer tidak dimatikan otomatis.", false},
        {"7:30", true, "Waktu mematikan komputer \"7:30\" tidak pernah tercapai", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(program.settings.write(SettingsKeys::ShutD, QString::fromLatin1(c.shutD)));
        facts.powerOffFound = c.found;
        int status = -1;
        const QString out = answer(QStringLiteral("--check"), status);
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.finding))) << c.shutD << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("pulsesink"))) << "the output named by the facts";
        if (c.problem) {
            EXPECT_EQ(status, 1) << c.shutD;
        }
    }
    EXPECT_EQ(facts.askedFor, "systemctl");
}

// `--kalender [HARI]` prints the plan from the clock's day on; a count that
// is not 1..366 is refused on stderr with status 2.
TEST_F(CommandLineCheckTest, CalendarPrintsTheDaysAheadAndRefusesABadCount)
{
    program.openSchedule();
    program.connection.calendar().add(
        {0, QDate(2026, 12, 15), QDate(2026, 12, 15), QStringLiteral("LIBUR"), QStringLiteral("Hari Guru")});
    program.connection.release();
    const struct
    {
        QStringList arguments;
        int status;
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
        EXPECT_TRUE(out.startsWith(QStringLiteral("Rencana %1 hari mulai Senin, 14/12/2026:\n").arg(c.lines - 1)));
        EXPECT_TRUE(out.contains(QStringLiteral("  15/12/2026  Selasa  LIBUR: Hari Guru (tanpa bel)\n")))
            << out.toStdString();
    }
}

} // namespace
