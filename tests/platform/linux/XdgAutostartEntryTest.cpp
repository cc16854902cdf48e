/*
 * Checks that XdgAutostartEntry writes, inspects and removes an autostart desktop entry. Two
 * helpers read the Exec line back and unquote it the way a session would, so the round trip of
 * awkward paths can be checked. The inspect cases each rebuild the autostart folder, then run a
 * maker lambda that leaves a file, folder or link in the entry's place. DiskFaults makes removal
 * fail, and defaultFilePath is checked against XDG_CONFIG_HOME and the HOME fallback.
 */
#include "platform/linux/XdgAutostartEntry.h"
#include "support/DiskFaults.h"
#include "support/EnvironmentGuard.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// The program an Exec value starts, unquoted as a session would: first the
// format's string escapes, then the quoting rules of Exec.
QString startedProgram(const QString& exec)
{
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // Only a doubled backslash is collapsed here; for example, \\$ becomes \$ and any other
        // character is kept as it is.
        if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\')
            ++i;
        value += exec[i];
    }
    // An Exec value not wrapped in double quotes yields an empty string, so the comparison fails.
    if (!value.startsWith(u'"') || !value.endsWith(u'"'))
        return {};
    QString program;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // Between the quotes, a backslash is dropped and the character after it is kept; for
        // example, \"100%%\" becomes "100%".
        if (value[i] == u'\\')
            ++i;
        else if (value[i] == u'%')
            ++i; // "%%" is a plain percent sign
        program += value[i];
    }
    return program;
}

QString execOf(const QString& file)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    // Returns the value from the first Exec= line in the whole file, whatever group it is in; an
    // unreadable file or one with no Exec line gives an empty string.
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    return {};
}

TEST(XdgAutostartEntryTest, EntryStartsTheProgramByItsAbsolutePathAndGoesAway)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config/autostart/lakri.desktop"));
    XdgAutostartEntry entry(file);
    for (const QString& program :
         {QStringLiteral("/opt/Lakri/lakri"), QStringLiteral("/home/guru tk/Bel \"100%\"/la$kri`x\\y")}) {
        ASSERT_TRUE(entry.add(program)) << "creates the missing folders";
        EXPECT_TRUE(entry.exists());
        EXPECT_EQ(startedProgram(execOf(file)), program);
    }
    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(QFile::exists(file));
    // Removing an entry that is already gone still reports success.
    EXPECT_TRUE(entry.remove()) << "a missing entry is no error";
}

// What `lakri --check` learns from the entry on disk.
TEST(XdgAutostartEntryTest, InspectionTellsWhetherTheEntryStartsThisProgram)
{
    using Verdict = StartupEntry::Inspection::Verdict;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("autostart/lakri.desktop"));
    XdgAutostartEntry entry(file);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin/Bel \"100%\""))));
    const QString program = dir.filePath(QStringLiteral("bin/Bel \"100%\"/la$kri`x"));
    const QString link = dir.filePath(QStringLiteral("bin/lakri"));
    ASSERT_TRUE(writeFile(program, "#!/bin/sh\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(program, link));
    // With PATH set to bin, the bare name lakri resolves to the link, which points at the program.
    const EnvironmentGuard path("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=Lakri\n";

    struct Case
    {
        const char* what;
        std::function<void()> make;
        Verdict verdict;
        QString started = QString();
    };
    // Makes a case action that writes the given bytes to the entry file; the bytes are copied into
    // the action.
    const auto text = [&](const QByteArray& bytes) { return [&, bytes] { ASSERT_TRUE(writeFile(file, bytes)); }; };
    const Case cases[] = {
        {"missing", [] {}, Verdict::Missing},
        {"written by add", [&] { ASSERT_TRUE(entry.add(program)); }, Verdict::StartsProgram, program},
        {"empty", text(""), Verdict::Empty},
        {"blank lines only", text("\n  \n"), Verdict::Empty},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(file)); }, Verdict::Unreadable},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), file)); },
         Verdict::Unreadable},
        {"another program", text(head + "Exec=/usr/bin/other --x\n"), Verdict::OtherProgram, "/usr/bin/other"},
        {"no Exec line", text(head), Verdict::OtherProgram, ""},
        {"Exec of another group only", text("[Desktop Action x]\nExec=" + QFile::encodeName(link) + "\n" + head),
         Verdict::OtherProgram, ""},
        {"through a link, with an argument", text(head + "Exec=" + QFile::encodeName(link) + " --tray\n"),
         Verdict::StartsProgram, link},
        {"a bare name found in PATH", text(head + "Exec = lakri\n"), Verdict::StartsProgram, "lakri"},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty autostart folder, so a folder or link left by an earlier
        // case cannot carry over.
        QDir(dir.filePath(QStringLiteral("autostart"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("autostart"))));
        c.make();
        const StartupEntry::Inspection seen = entry.inspect(program);
        EXPECT_EQ(seen.verdict, c.verdict) << c.what;
        EXPECT_EQ(seen.file, file) << c.what;
        // An unreadable entry is checked only for a non-zero error code.
        if (c.verdict == Verdict::Unreadable) {
            EXPECT_NE(seen.error, 0) << c.what;
        } else {
            EXPECT_EQ(seen.startedProgram, c.started) << c.what;
        }
    }
}

TEST(XdgAutostartEntryTest, RemovingReportsWhyItCouldNot)
{
    QTemporaryDir dir;
    XdgAutostartEntry entry(dir.filePath(QStringLiteral("lakri.desktop")));
    ASSERT_TRUE(entry.add(QStringLiteral("/usr/lib/lakri/lakri")));
    DiskFaults disk;
    // The Remove step is made to fail with EROFS; remove passes that code back and leaves the file
    // in place.
    disk.fail(AtomicFile::Step::Remove, EROFS);
    EXPECT_EQ(entry.remove().error, EROFS);
    EXPECT_TRUE(entry.exists());
}

TEST(XdgAutostartEntryTest, LivesInTheUsersConfigFolder)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", "/tmp/lakri-config");
    EXPECT_EQ(XdgAutostartEntry::defaultFilePath(), "/tmp/lakri-config/autostart/lakri.desktop");
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to HOME/.config.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(XdgAutostartEntry::defaultFilePath(), qEnvironmentVariable("HOME") + "/.config/autostart/lakri.desktop");
}

} // namespace
