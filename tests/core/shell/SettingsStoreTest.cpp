/*
 * Tests SettingsStore, which keeps string settings in a JSON file at a given path, by driving real
 * files in a temporary folder. Writes go through AtomicFile, and DiskFaults counts or fails its
 * rename step. Reads must show another object's writes, read empty when the file is missing,
 * damaged, oversized, a FIFO or a folder, and keep an unreadable file beside as
 * settings.json.bad-* before the first write over it. The helpers rewrite files in place and set
 * their times, so parseCount() can show when a cached parse is reused and when the file is parsed
 * again.
 */
#include "shell/SettingsStore.h"
#include "shell/SettingsKeys.h"

#include "platform/JsonFile.h"
#include "support/DiskFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes bytes into the file at path in place: same inode, truncated only when asked.
void writeInPlace(const QString& path, const QByteArray& bytes, bool truncate = false)
{
    QFile file(path);
    // Without truncate the file is opened ReadWrite and ExistingOnly: the bytes overwrite from
    // offset 0 on the same inode, and a missing file is refused rather than created.
    ASSERT_TRUE(file.open(truncate ? QIODevice::WriteOnly | QIODevice::Truncate
                                   : QIODevice::ReadWrite | QIODevice::ExistingOnly));
    // A failed ASSERT here returns from this helper only, as gtest does in void functions, and
    // still marks the test as failed.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Sets the file's modification time secondsAgo into the past, out of the
// "modified while being read" second, so a test can count parses exactly.
void setModifiedAgo(const QString& path, int secondsAgo)
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Access and modification times both go to a whole second secondsAgo before now, with
    // nanoseconds zero. A negative value such as -3600 puts them an hour into the future.
    const timespec times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

qint64 modifiedNs(const QString& path)
{
    struct stat status = {};
    stat(QFile::encodeName(path).constData(), &status);
    // Seconds and nanoseconds are joined into one count, e.g. 5 s and 20 ns give 5000000020, which
    // setModifiedNs splits back.
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

void setModifiedNs(const QString& path, qint64 ns)
{
    // Division and remainder reverse modifiedNs for non-negative counts: 5000000020 gives 5 s and
    // 20 ns.
    const timespec time = {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
    const timespec times[2] = {time, time};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A valid settings file of about megabytes MB: the Config section, then one
// long padding value. The value of Repeat is one letter, so changes keep the size.
QByteArray largeSettings(char repeat, int megabytes)
{
    QByteArray text = "{\"Config\": {\"Repeat\": \"";
    text += repeat;
    text += "\", \"ShutD\": \"13:30\"}, \"Padding\": \"";
    // For 50 MB the padding is 52428800 bytes, so two texts that differ only in the Repeat letter
    // have equal sizes.
    text += QByteArray(megabytes * 1024 * 1024, 'x');
    text += "\"}\n";
    return text;
}

// Runs read on a thread of its own and waits a bounded time, so a read that
// blocks fails the test instead of hanging it; unblock ends such a read.
template <typename Read> void expectPromptly(Read read, const std::function<void()>& unblock)
{
    // std::launch::async forces a thread of its own, so wait_for times the read itself and not
    // deferred work.
    auto result = std::async(std::launch::async, read);
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the read blocked";
        // Unblocking comes before get(), which waits for the read to end and would otherwise hang
        // the test as well.
        unblock();
    }
    result.get();
}

// Member order matters: dir must exist before path is built from it, and path before store is
// built with it. The Lakri subfolder does not exist until something creates it.
class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Lakri/settings.json"));
    SettingsStore store{path};
};

TEST_F(SettingsStoreTest, KeysMatchWithoutRegardToCaseAndStayOneEntry)
{
    store.write(SettingsKeys::TopMost, QStringLiteral("Y"));
    EXPECT_EQ(store.storedText(QStringLiteral("Topmost")), "Y");
    // A key spelled in capitals, with its own default and value check, must still address the
    // stored TopMost entry and not add a second one.
    const SettingKey shouted(QStringLiteral("TOPMOST"), SettingsSchema::kOff, SettingsSchema::switchValue);
    store.write(shouted, QStringLiteral("N"));
    EXPECT_EQ(store.storedText(QStringLiteral("TopMost")), "N");
    EXPECT_EQ(store.storedText(QStringLiteral("topmost")), "N");
}

TEST_F(SettingsStoreTest, ValuesComeBackExactlyAsWritten)
{
    // The list covers an empty value, edge spaces, a comma, text that looks like a boolean or a
    // variant, separators with a newline, non-ASCII letters and 5000 characters.
    const QStringList values = {QStringLiteral(""),        QStringLiteral("  13:30 "),     QStringLiteral("7,5"),
                                QStringLiteral("true"),    QStringLiteral("@Variant(x)"),  QStringLiteral("a=b;c\nd"),
                                QStringLiteral("Ünïcödé"), QString(5000, QLatin1Char('x'))};
    for (const QString& value : values) {
        store.write(SettingsKeys::ShutD, value);
        EXPECT_EQ(store.storedText(SettingsKeys::ShutD), value);
    }
}

TEST_F(SettingsStoreTest, SeveralKeysAreWrittenInOneReplacementOfTheFileOrNotAtAll)
{
    ASSERT_TRUE(store.write(SettingsKeys::JaringanPort, QStringLiteral("8080")));
    const std::vector<SettingsStore::Change> changes = {{&SettingsKeys::JaringanPort, QStringLiteral("9000")},
                                                        {&SettingsKeys::JaringanAlamat, QStringLiteral("10.0.0.5")},
                                                        {&SettingsKeys::Jaringan, QStringLiteral("Y")}};
    {
        // While this DiskFaults lives, the rename step fails with EIO, so the new file never
        // replaces the old one. A single rename call shows that all three keys went into one file.
        DiskFaults disk;
        disk.fail(AtomicFile::Step::Rename, EIO);
        EXPECT_FALSE(store.write(changes));
        EXPECT_EQ(disk.calls(AtomicFile::Step::Rename), 1) << "one file written for every key";
    }
    // After the failed write, the earlier value stays and the two new keys read as absent, i.e.
    // empty.
    EXPECT_EQ(store.storedText(SettingsKeys::JaringanPort), "8080");
    EXPECT_EQ(store.storedText(SettingsKeys::JaringanAlamat), "");
    EXPECT_EQ(store.storedText(SettingsKeys::Jaringan), "");

    // This DiskFaults sets no failure and only counts renames.
    DiskFaults disk;
    ASSERT_TRUE(store.write(changes));
    EXPECT_EQ(disk.calls(AtomicFile::Step::Rename), 1);
    EXPECT_EQ(store.value(SettingsKeys::JaringanPort), "9000");
    EXPECT_EQ(store.value(SettingsKeys::JaringanAlamat), "10.0.0.5");
    EXPECT_TRUE(store.isOn(SettingsKeys::Jaringan));
    // Writing the same values again reports success without another rename.
    EXPECT_TRUE(store.write(changes)) << "nothing to change";
    EXPECT_EQ(disk.calls(AtomicFile::Step::Rename), 1) << "an unchanged file is not written again";
}

TEST_F(SettingsStoreTest, AbsentKeysAndAMissingOrDamagedFileReadEmpty)
{
    EXPECT_EQ(store.storedText(SettingsKeys::Skins), "");
    // A read of a missing file creates neither the file nor its folder.
    EXPECT_FALSE(QFile::exists(path)) << "reading writes nothing";

    store.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    // Invalid JSON reads as if every key were absent.
    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "");
    // A write over the damaged file still succeeds, and its value reads back.
    store.write(SettingsKeys::Repeat, QStringLiteral("N"));
    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "N");
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsKeptBesideBeforeTheFirstWriteOverIt)
{
    // The content breaks off inside a value, so it cannot be parsed.
    const QByteArray truncated = "{\n    \"Config\": {\n        \"Repeat\": \"Y\",\n        \"ShutD\": \"13:";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(truncated);
    file.close();

    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "") << "an unreadable file still reads as defaults";
    store.write(SettingsKeys::X, QStringLiteral("1200")); // dragging the clock
    EXPECT_EQ(store.storedText(SettingsKeys::X), "1200");

    // The kept copy carries the bad- suffix. Exactly one is expected, holding the unreadable bytes
    // unchanged.
    const QStringList kept = QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("settings.json.bad-*")});
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QFileInfo(path).absolutePath() + QLatin1Char('/') + kept.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), truncated);

    store.write(SettingsKeys::Y, QStringLiteral("300")); // a readable file is written over as always
    // The file is readable now, so this write adds no second kept copy.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("settings.json.bad-*")}).size(), 1);
}

TEST_F(SettingsStoreTest, EveryReadSeesWritesFromAnotherStoreObject)
{
    SettingsStore other(path);
    other.write(SettingsKeys::X, QStringLiteral("1200"));
    // No cache in store hides a change made through other: each read sees the latest file.
    EXPECT_EQ(store.storedText(SettingsKeys::X), "1200");
    other.write(SettingsKeys::X, QStringLiteral("1500"));
    EXPECT_EQ(store.storedText(SettingsKeys::X), "1500");
}

TEST_F(SettingsStoreTest, ALargeFileIsParsedOncePerChange)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeInPlace(path, largeSettings('Y', 50), true);
    // Setting the time 60 s back takes the file out of the just-modified window, so repeated reads
    // can reuse one parse.
    setModifiedAgo(path, 60);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(store.storedText(SettingsKeys::Repeat), "Y");
    EXPECT_EQ(store.storedText(SettingsKeys::ShutD), "13:30");
    // 21 reads of two keys cost a single parse.
    EXPECT_EQ(store.parseCount(), 1);

    struct Change
    {
        const char* how;
        std::function<void(const QByteArray&)> apply;
    };
    const QString beside = path + QStringLiteral(".new");
    // Each way changes the file differently. In the second, size, inode and modification time all
    // match the earlier state, and the change must still be noticed.
    const std::vector<Change> changes = {
        {"rewritten in place, same size, later time",
         [&](const QByteArray& text) {
             writeInPlace(path, text);
             setModifiedAgo(path, 50);
         }},
        {"rewritten in place, same size, time set back to what it was",
         [&](const QByteArray& text) {
             const qint64 before = modifiedNs(path);
             writeInPlace(path, text);
             setModifiedNs(path, before);
         }},
        {"truncated and written anew, other size",
         [&](const QByteArray& text) {
             writeInPlace(path, text + "\n\n", true);
             setModifiedAgo(path, 40);
         }},
        {"replaced by a rename over it",
         [&](const QByteArray& text) {
             writeInPlace(beside, text, true);
             setModifiedAgo(beside, 40);
             ASSERT_EQ(::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    char repeat = 'Y';
    int parses = 1;
    for (const Change& change : changes) {
        // Repeat alternates N, Y, N, Y, so each change gives a value the cache cannot already
        // hold.
        repeat = repeat == 'Y' ? 'N' : 'Y';
        change.apply(largeSettings(repeat, 50));
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(store.storedText(SettingsKeys::Repeat), QString(QLatin1Char(repeat))) << change.how;
        // Five reads after each change add exactly one parse: parses goes 2, 3, 4, 5.
        EXPECT_EQ(store.parseCount(), ++parses) << change.how;
    }
}

TEST_F(SettingsStoreTest, AFileModifiedAroundTheMomentItWasReadIsReadAgain)
{
    // Where the file system keeps coarse times, a rewrite in the same tick
    // keeps size, inode and times: only the rule that a just-modified file is
    // not trusted from the cache sees it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    for (int i = 0; i < 50; ++i) {
        // The N text below has the same length as this Y text, and that write does not truncate,
        // so only the letter differs.
        writeInPlace(path, "{\"Config\": {\"Repeat\": \"Y\"}}", true);
        ASSERT_EQ(store.storedText(SettingsKeys::Repeat), "Y");
        writeInPlace(path, "{\"Config\": {\"Repeat\": \"N\"}}");
        ASSERT_EQ(store.storedText(SettingsKeys::Repeat), "N") << "round " << i;
    }

    // The rule by the parse count, as fine-grained times hide the fault itself:
    // a file modified just now or in the future is read again, an older one is not.
    for (const int secondsAgo : {0, -3600}) {
        setModifiedAgo(path, secondsAgo);
        const int before = store.parseCount();
        store.storedText(SettingsKeys::Repeat);
        store.storedText(SettingsKeys::Repeat);
        // Two reads give two parses: a file with such a time is never served from the cache.
        EXPECT_EQ(store.parseCount(), before + 2) << secondsAgo;
    }
    setModifiedAgo(path, 60);
    const int before = store.parseCount();
    store.storedText(SettingsKeys::Repeat);
    store.storedText(SettingsKeys::Repeat);
    // With the time a minute back, the first read parses and the second reuses it.
    EXPECT_EQ(store.parseCount(), before + 1);
}

TEST_F(SettingsStoreTest, AFileOverTheSizeLimitReadsAsDefaultsAndIsKeptAsideAtTheNextWrite)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeInPlace(path, largeSettings('Y', 1), true);
    // The file is grown to one byte past JsonFile::kLargestFile.
    ASSERT_TRUE(QFile::resize(path, JsonFile::kLargestFile + 1)); // holes read as NUL: past the limit all the same
    setModifiedAgo(path, 60);

    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "");
    EXPECT_EQ(store.storedText(SettingsKeys::ShutD), "");
    EXPECT_EQ(store.parseCount(), 0) << "refused by its size, never parsed";

    // The write replaces the refused file instead of merging it, so ShutD stays empty afterward.
    store.write(SettingsKeys::Repeat, QStringLiteral("N"));
    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "N");
    EXPECT_EQ(store.storedText(SettingsKeys::ShutD), "");
    const QDir folder(QFileInfo(path).absolutePath());
    const QStringList kept = folder.entryList({QStringLiteral("settings.json.bad-*")});
    ASSERT_EQ(kept.size(), 1);
    // The kept copy is the whole oversized file, not a truncated part.
    EXPECT_EQ(QFileInfo(folder.filePath(kept.first())).size(), JsonFile::kLargestFile + 1);
}

TEST_F(SettingsStoreTest, AFifoOrFolderAtThePathReadsAsDefaultsWithoutBlocking)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Opening the FIFO for both ends never blocks and lets a blocked reader go.
    const auto unblock = [&] { ::close(::open(QFile::encodeName(path).constData(), O_RDWR)); };

    // Both the fixture's store and a fresh store must read empty from the FIFO within the bounded
    // wait.
    expectPromptly([&] { EXPECT_EQ(store.storedText(SettingsKeys::Repeat), ""); }, unblock);
    expectPromptly([&] { EXPECT_EQ(SettingsStore(path).storedText(SettingsKeys::ShutD), ""); }, unblock);
    // A write puts a settings file in its place.
    expectPromptly([&] { store.write(SettingsKeys::Repeat, QStringLiteral("Y")); }, unblock);
    // After the write, the FIFO has been replaced by a regular file.
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "Y");

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    // A folder at the path reads as defaults too.
    EXPECT_EQ(store.storedText(SettingsKeys::Repeat), "");
}

TEST(SettingsSwitchTest, OnlyAnExactCapitalYIsOn)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    store.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    EXPECT_TRUE(store.isOn(SettingsKeys::Repeat));
    // Lowercase, N, empty, a longer word and a leading space all read as off.
    for (const char* off : {"y", "N", "", "Yes", " Y"}) {
        store.write(SettingsKeys::Repeat, QString::fromLatin1(off));
        EXPECT_FALSE(store.isOn(SettingsKeys::Repeat)) << off;
    }
}

TEST(SettingsLocationTest, LivesUnderTheXdgConfigFolder)
{
    // The expected path is built from XDG_CONFIG_HOME exactly as the environment holds it.
    EXPECT_EQ(SettingsStore::defaultFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Lakri/settings.json");
}

} // namespace
