/*
 * Checks that the autostart entry writes a desktop file whose Exec value, unquoted as a session
 * would, gives back the exact program path, even one with blanks, quotes, a percent sign, a
 * dollar, a backtick and a backslash. It also checks that removing the entry twice succeeds and
 * that the default path follows XDG_CONFIG_HOME, falling back to HOME/.config when it is empty.
 */
#include "platform/XdgAutostartEntry.h"
#include "support/EnvironmentGuard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program an Exec value starts, unquoted as a session would: first the
// format's string escapes, then the quoting rules of Exec.
QString startedProgram(const QString& exec)
{
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        // A doubled backslash collapses to one, so "\\\\" in the file becomes "\\" before the Exec
        // quoting is undone.
        if (exec[i] == u'\\' && i + 1 < exec.size() && exec[i + 1] == u'\\')
            ++i;
        value += exec[i];
    }
    // Only a program given as one quoted argument is accepted; anything else returns empty so the
    // comparison fails.
    if (!value.startsWith(u'"') || !value.endsWith(u'"'))
        return {};
    QString program;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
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
    // Only the first Exec= line counts; the 5 skips the "Exec=" prefix.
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
        // The second pass writes over the entry made by the first.
        ASSERT_TRUE(entry.add(program)) << "creates the missing folders";
        EXPECT_TRUE(entry.exists());
        EXPECT_EQ(startedProgram(execOf(file)), program);
    }
    EXPECT_TRUE(entry.remove());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(entry.remove()) << "a missing entry is no error";
}

TEST(XdgAutostartEntryTest, LivesInTheUsersConfigFolder)
{
    const EnvironmentGuard config("XDG_CONFIG_HOME", "/tmp/lakri-config");
    EXPECT_EQ(XdgAutostartEntry::defaultFilePath(), "/tmp/lakri-config/autostart/lakri.desktop");
    // An empty XDG_CONFIG_HOME counts as unset.
    qputenv("XDG_CONFIG_HOME", "");
    EXPECT_EQ(XdgAutostartEntry::defaultFilePath(), qEnvironmentVariable("HOME") + "/.config/autostart/lakri.desktop");
}

} // namespace
