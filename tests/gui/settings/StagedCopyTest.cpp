#include "settings/StagedCopy.h"
#include "store/DatabaseError.h"
#include "support/DiskFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statusOf(const QString& path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

// A group other than the one a new file gets, when this user may give one:
// root may give any; others one of their own supplementary groups.
std::optional<gid_t> anotherGroup()
{
    if (::geteuid() == 0)
        return ::getegid() + 4321;
    gid_t groups[64];
    const int count = ::getgroups(64, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return std::nullopt;
}

// Backups and restores put their file in place through the platform's file
// calls (AtomicFile): the replaced file's mode and group stay, so a shared
// schedule stays open to the group after a restore.
TEST(BackupStagedCopyTest, TheReplacedFileKeepsItsModeAndGroup)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Lakri.db3"));
    ASSERT_TRUE(writeFile(target, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const std::optional<gid_t> group = anotherGroup();
    if (group) {
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1), *group), 0);
    }

    StagedCopy staged(target);
    EXPECT_EQ(statusOf(staged.path()).st_mode & 0777, 0640u) << "staged with the target's mode";
    ASSERT_TRUE(writeFile(staged.path(), "new"));
    staged.commit();

    EXPECT_TRUE(staged.isCommitted());
    EXPECT_EQ(bytesOf(target), "new");
    EXPECT_EQ(statusOf(target).st_mode & 0777, 0640u);
    if (group) {
        EXPECT_EQ(statusOf(target).st_gid, *group);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing staged is left";
}

TEST(BackupStagedCopyTest, AFailingDiskKeepsTheOldFileAndTellsWhy)
{
    for (const AtomicFile::Step step : {AtomicFile::Step::FileSync, AtomicFile::Step::Rename}) {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Lakri.db3"));
        ASSERT_TRUE(writeFile(target, "old"));
        DiskFaults disk;
        disk.fail(step, EIO);
        {
            StagedCopy staged(target);
            ASSERT_TRUE(writeFile(staged.path(), "new"));
            try {
                staged.commit();
                ADD_FAILURE() << "committed through a failing disk, step " << int(step);
            } catch (const DatabaseError& error) {
                EXPECT_EQ(error.number(), EIO);
            }
            EXPECT_FALSE(staged.isCommitted());
        }
        EXPECT_EQ(bytesOf(target), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "the staged file went";
    }
}

// The replaced schedule is kept under a free name: a link where the file
// system has them, a synced copy where it has not.
TEST(BackupStagedCopyTest, KeepsAFileUnderTheNextFreeNameLinkedOrCopied)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Lakri.db3"));
    ASSERT_TRUE(writeFile(file, "schedule"));
    const QString stem = dir.filePath(QStringLiteral("Lakri-lama"));
    EXPECT_EQ(StagedCopy::keepAs(file, stem, QStringLiteral(".db3")), stem + QStringLiteral(".db3"));
    EXPECT_EQ(statusOf(file).st_nlink, 2u) << "linked";
    {
        DiskFaults disk;
        disk.fail(AtomicFile::Step::Link, EPERM); // a file system without hard links
        EXPECT_EQ(StagedCopy::keepAs(file, stem, QStringLiteral(".db3")), stem + QStringLiteral("-2.db3"));
        EXPECT_EQ(disk.calls(AtomicFile::Step::FileSync), 1) << "the copy is synced";
    }
    EXPECT_EQ(bytesOf(stem + QStringLiteral("-2.db3")), "schedule");
    EXPECT_EQ(statusOf(file).st_nlink, 2u) << "copied, not linked";
}

} // namespace
