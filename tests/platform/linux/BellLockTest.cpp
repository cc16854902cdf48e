/*
 * Checks that, of several ScheduleBellLock copies for one schedule, only one rings, the others can
 * name its pid and user, and the lock file beside the schedule is group-writable (0664) even under
 * a tight umask. When the ringer is destroyed exactly one other takes over, and a copy made later
 * loses while one rings. A second test replaces the schedule by rename, deletes the lock file, or
 * plants a dangling link where the lock file goes, and requires one ringer throughout.
 */
#include "platform/linux/LockFile.h"
#include "platform/linux/ScheduleBellLock.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class BellLockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(writeFile(schedule, "jadwal")); }
    // Of the copies given, the ones that ring after each has tried once.
    static int ringing(const std::vector<ScheduleBellLock*>& copies)
    {
        int count = 0;
        for (ScheduleBellLock* copy : copies)
            count += copy->tryRing();
        return count;
    }

    QTemporaryDir folder;
    const QString schedule = folder.filePath(QStringLiteral("Lakri.db3"));
    const QString lockFile = folder.filePath(QStringLiteral("lakri-bel.lock"));
};

TEST_F(BellLockTest, OneCopyRingsTheOthersNameItAndTheNextTakesOverWhenItEnds)
{
    // The lock file is created under this umask, which would strip the group bits, so the later
    // 0664 shows its mode is set explicitly.
    const mode_t umaskWas = ::umask(0077); // the tightest a user may have
    auto first = std::make_unique<ScheduleBellLock>(schedule);
    ScheduleBellLock second(schedule);
    ScheduleBellLock third(schedule);
    EXPECT_TRUE(first->tryRing());
    ::umask(umaskWas);
    EXPECT_FALSE(second.tryRing());
    EXPECT_FALSE(third.tryRing());
    EXPECT_TRUE(first->tryRing()) << "the ringer keeps ringing";
    // All copies live in this one process, so the named ringer's pid is this test's own.
    EXPECT_EQ(second.ringer().pid, ::getpid());
    EXPECT_EQ(second.ringer().user, LockFile::thisUser());
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u) << "every member of the schedule's group must be able to open it";
    ASSERT_TRUE(ScheduleBellLock::ringerOf(schedule).has_value());
    EXPECT_EQ(ScheduleBellLock::ringerOf(schedule)->pid, ::getpid());

    first.reset();
    // The first copy's destruction frees the turn; exactly one of the two waiting copies must take
    // it.
    EXPECT_EQ(ringing({&second, &third}), 1);
    first = std::make_unique<ScheduleBellLock>(schedule);
    EXPECT_FALSE(first->tryRing()) << "a copy started later waits its turn";
}

// What other programs do to the files beside the schedule never makes two ringers.
TEST_F(BellLockTest, AReplacedScheduleOrLockFileStillLeavesOneRinger)
{
    struct Case
    {
        const char* what;
        std::function<void(const QString& schedule, const QString& lockFile)> act;
        bool blockLockFile; // the lock file can be neither opened nor made: the schedule itself is locked
    };
    auto renameOver = [](const QString& path) {
        const QString other = path + QStringLiteral(".baru");
        writeFile(other, "baru");
        // Renaming over the path leaves it naming a different file from the one the copies started
        // with.
        return ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
    };
    const QList<Case> cases = {
        {"schedule restored (moved over)", [&](const QString& s, const QString&) { ASSERT_TRUE(renameOver(s)); },
         false},
        {"lock file removed", [](const QString&, const QString& l) { ASSERT_TRUE(QFile::remove(l)); }, false},
        {"schedule restored, no lock file possible",
         [&](const QString& s, const QString&) { ASSERT_TRUE(renameOver(s)); }, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Lakri.db3"));
        const QString lock = ScheduleBellLock::lockPath(path);
        ASSERT_TRUE(writeFile(path, "jadwal"));
        if (c.blockLockFile) { // a link planted there is never followed
            // The link's target is never created, so it dangles.
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("tidak-ada")), lock));
        }
        ScheduleBellLock a(path), b(path);
        ASSERT_EQ(ringing({&a, &b}), 1) << c.what;
        EXPECT_TRUE(ScheduleBellLock::ringerOf(path).has_value()) << c.what;
        c.act(path, lock);
        // Three rounds after the change show the single ringer holds, not just once.
        for (int beat = 0; beat < 3; ++beat)
            EXPECT_EQ(ringing({&a, &b}), 1) << c.what << " beat " << beat;
        ScheduleBellLock later(path);
        EXPECT_FALSE(later.tryRing()) << c.what;
    }
}

} // namespace
