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

} // namespace
