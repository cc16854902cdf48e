/*
 * Checks SettingsStore, which keeps string settings in a JSON file, along with isSwitchOn and the
 * default file location. Each test gets a fresh store on a path inside a folder that does not
 * exist yet, so a write must create it. Reading a missing or damaged file gives empty strings and
 * writes nothing, and an unreadable file is copied aside before the first write replaces it.
 */
#include "shell/SettingsStore.h"
#include "shell/SettingsKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before path is taken from it,
    // and the store is built on that path.
    QString path = dir.filePath(QStringLiteral("Lakri/settings.json"));
    SettingsStore store{path};
};

TEST_F(SettingsStoreTest, KeysMatchWithoutRegardToCaseAndStayOneEntry)
{
    store.write(QStringLiteral("TopMost"), QStringLiteral("Y"));
    EXPECT_EQ(store.read(QStringLiteral("Topmost")), "Y");
    store.write(QStringLiteral("TOPMOST"), QStringLiteral("N"));
    EXPECT_EQ(store.read(QStringLiteral("TopMost")), "N");
    EXPECT_EQ(store.read(QStringLiteral("topmost")), "N");
}

TEST_F(SettingsStoreTest, ValuesComeBackExactlyAsWritten)
{
    // Each value must come back untouched: no trimming, no number or boolean conversion, and no
    // special handling of "@Variant(...)", separators, newlines, non-ASCII text or a
    // 5000-character value.
    const QStringList values = {QStringLiteral(""),        QStringLiteral("  13:30 "),     QStringLiteral("7,5"),
                                QStringLiteral("true"),    QStringLiteral("@Variant(x)"),  QStringLiteral("a=b;c\nd"),
                                QStringLiteral("Ünïcödé"), QString(5000, QLatin1Char('x'))};
    for (const QString& value : values) {
        store.write(SettingsKeys::ShutD, value);
        EXPECT_EQ(store.read(SettingsKeys::ShutD), value);
    }
}

TEST_F(SettingsStoreTest, AbsentKeysAndAMissingOrDamagedFileReadEmpty)
{
    EXPECT_EQ(store.read(SettingsKeys::Skins), "");
    EXPECT_FALSE(QFile::exists(path)) << "reading writes nothing";

    store.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    EXPECT_EQ(store.read(SettingsKeys::Repeat), "");
    // After a damaged file has read as empty, a write still succeeds and leaves a file that reads
    // back.
    store.write(SettingsKeys::Repeat, QStringLiteral("N"));
    EXPECT_EQ(store.read(SettingsKeys::Repeat), "N");
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptBesideBeforeTheFirstWriteOverIt)
{
    const QByteArray truncated = "{\n    \"Config\": {\n        \"Repeat\": \"Y\",\n        \"ShutD\": \"13:";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(truncated);
    file.close();

    EXPECT_EQ(store.read(SettingsKeys::Repeat), "") << "an unreadable file still reads as defaults";
    // This first write over the truncated file leaves exactly one copy of the old bytes beside it,
    // named settings.json.bad- followed by a suffix.
    store.write(SettingsKeys::X, QStringLiteral("1200")); // dragging the clock
    EXPECT_EQ(store.read(SettingsKeys::X), "1200");

    const QStringList kept = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("settings.json.bad-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), truncated);

    store.write(SettingsKeys::Y, QStringLiteral("300")); // a readable file is written over as always
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("settings.json.bad-*")}).size(), 1);
}

// Nothing is cached between calls: each read picks up what another object on the same path has
// just written.
TEST_F(SettingsStoreTest, EveryReadSeesWritesFromAnotherStoreObject)
{
    SettingsStore other(path);
    other.write(SettingsKeys::X, QStringLiteral("1200"));
    EXPECT_EQ(store.read(SettingsKeys::X), "1200");
    other.write(SettingsKeys::X, QStringLiteral("1500"));
    EXPECT_EQ(store.read(SettingsKeys::X), "1500");
}

TEST(SettingsSwitchTest, OnlyAnExactCapitalYIsOn)
{
    EXPECT_TRUE(isSwitchOn(QStringLiteral("Y")));
    for (const char* off : {"y", "N", "", "Yes", " Y"})
        EXPECT_FALSE(isSwitchOn(QString::fromLatin1(off))) << off;
}

TEST(SettingsLocationTest, LivesUnderTheXdgConfigFolder)
{
    // The expected path is built from XDG_CONFIG_HOME as it is set in the test's own environment.
    EXPECT_EQ(SettingsStore::defaultFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Lakri/settings.json");
}

} // namespace
