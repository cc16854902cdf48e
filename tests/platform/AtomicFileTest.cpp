/*
 * Tests AtomicFile's write, append, rename, remove and makeFolder against a temporary folder,
 * checking each WriteResult's stored(), its errno value in error and its failure text. DiskFaults
 * injects failures at named Steps (Create, Write, FileSync, Rename, FolderSync) for as long as the
 * object lives. The fixture fixes the umask at 022 so the expected modes do not depend on the
 * calling environment. Two tests run the write in a child process, one under a file size limit and
 * one on a tiny tmpfs, and report each failed check through a distinct exit code.
 */
#include "platform/AtomicFile.h"
#include "support/DiskFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using AtomicFile::Permissions;
using AtomicFile::Step;

// lstat reports on a link itself, not on its target; if the call fails, the result is all zeros.
struct stat statusOf(const QString& path)
{
    struct stat status = {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

mode_t modeOf(const QString& path)
{
    // The mask keeps the permission bits together with setuid, setgid and sticky, and drops the
    // file type bits.
    return statusOf(path).st_mode & 07777;
}

// Larger than one page, so a cut at 4096 bytes shows.
QByteArray sizeable(char fill)
{
    // 10000 fill bytes plus a newline, 10001 in all.
    return QByteArray(10000, fill) + "\n";
}

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_oldMask = ::umask(022); }
    void TearDown() override { ::umask(m_oldMask); }

    // Everything in the folder: a temporary file left behind shows here.
    QStringList folderEntries() const
    {
        // Hidden and System are included so that dot-named temporary files and broken links also
        // show.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    // Initialised after dir, because dir is declared first.
    QString path = dir.filePath(QStringLiteral("settings.json"));

private:
    mode_t m_oldMask = 022;
};

TEST_F(AtomicFileTest, WritesTheWholeFileWithTheModeAskedForAndLeavesNothingBeside)
{
    struct Case
    {
        const char* what;
        Permissions permissions;
        mode_t oldMode; // 0: no old file
        mode_t mask;
        mode_t expected;
    };
    // AsUmask on a new file gives 0666 & ~027 = 0640; ReadableByAll gives 0644 even under umask
    // 077; OwnerOnly gives 0600 even over an existing 0644 file; the two "keeps" cases take the
    // old file's mode.
    const Case cases[] = {
        {"owner only, new", Permissions::OwnerOnly, 0, 022, 0600},
        {"owner only, over 0644", Permissions::OwnerOnly, 0644, 022, 0600},
        {"readable by all, new, even under umask 077", Permissions::ReadableByAll, 0, 077, 0644},
        {"readable by all, keeps 0640", Permissions::ReadableByAll, 0640, 022, 0640},
        {"as the umask, new", Permissions::AsUmask, 0, 027, 0640},
        {"as the umask, keeps 0604", Permissions::AsUmask, 0604, 022, 0604},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.oldMode != 0) {
            ASSERT_TRUE(writeFile(path, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.oldMode), 0);
        }
        ::umask(c.mask);
        const WriteResult result = AtomicFile::write(path, sizeable('a'), c.permissions);
        ::umask(022);
        EXPECT_TRUE(result.stored()) << c.what << ": " << result.failure.toStdString();
        EXPECT_EQ(result.error, 0) << c.what;
        EXPECT_EQ(bytesOf(path), sizeable('a')) << c.what;
        EXPECT_EQ(modeOf(path), c.expected) << c.what;
        EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("settings.json")})) << c.what;
    }

    // Nothing at all is a file too.
    ASSERT_TRUE(AtomicFile::write(path, QByteArray(), Permissions::OwnerOnly));
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST_F(AtomicFileTest, AFileReachedThroughALinkIsReplacedAndTheLinkStays)
{
    const QString real = dir.filePath(QStringLiteral("real.json"));
    ASSERT_TRUE(writeFile(real, "old"));
    // path becomes a link to real: the write must change real's bytes and leave path a link.
    ASSERT_TRUE(QFile::link(real, path));
    ASSERT_TRUE(AtomicFile::write(path, "new", Permissions::OwnerOnly));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(bytesOf(real), "new");
}

TEST_F(AtomicFileTest, ShortAndInterruptedWritesStillWriteEveryByte)
{
    struct Case
    {
        const char* what;
        std::function<void(DiskFaults&)> set;
    };
    // Short writes of 1 or 4093 bytes (a size out of step with 4096), or an interruption, force
    // several write calls, which the check on calls(Step::Write) confirms.
    const Case cases[] = {
        {"a byte at a time", [](DiskFaults& disk) { disk.shortWrites(1); }},
        {"uneven pieces", [](DiskFaults& disk) { disk.shortWrites(4093); }},
        {"interrupted by a signal", [](DiskFaults& disk) { disk.interruptNextWrite(); }},
    };
    for (const Case& c : cases) {
        DiskFaults disk;
        c.set(disk);
        const WriteResult result = AtomicFile::write(path, sizeable('b'), Permissions::OwnerOnly);
        EXPECT_TRUE(result.stored()) << c.what << ": " << result.failure.toStdString();
        EXPECT_EQ(bytesOf(path), sizeable('b')) << c.what;
        EXPECT_GT(disk.calls(Step::Write), 1) << c.what;
        QFile::remove(path);
    }
}

// Each failing step: the old file stays the same file with the same bytes and
// mode, no new file is left beside it, and the caller learns the system's reason.
TEST_F(AtomicFileTest, AnyFailingStepKeepsTheOldFileAndReportsWhy)
{
    struct Case
    {
        const char* what;
        std::function<void(DiskFaults&)> set;
        int error;
    };
    const Case cases[] = {
        {"new file refused", [](DiskFaults& disk) { disk.fail(Step::Create, EACCES); }, EACCES},
        {"disk full at the first write", [](DiskFaults& disk) { disk.full(); }, ENOSPC},
        {"disk full after part of the file",
         [](DiskFaults& disk) {
             // The first write stores 4096 bytes, and the second fails with ENOSPC, so part of the
             // new file is on disk before the failure.
             disk.shortWrites(4096);
             disk.fail(Step::Write, ENOSPC, 2);
         },
         ENOSPC},
        {"quota reached", [](DiskFaults& disk) { disk.fail(Step::Write, EDQUOT); }, EDQUOT},
        {"sync fails", [](DiskFaults& disk) { disk.fail(Step::FileSync, EIO); }, EIO},
        {"the disk kept only 4096 bytes", [](DiskFaults& disk) { disk.keepOnly(4096); }, EIO},
        {"rename fails", [](DiskFaults& disk) { disk.fail(Step::Rename, EROFS); }, EROFS},
    };
    const QByteArray old = sizeable('o');
    ASSERT_TRUE(writeFile(path, old));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    // The inode is recorded so that each case can show the old file was not replaced by another
    // file with the same bytes.
    const ino_t inode = statusOf(path).st_ino;
    for (const Case& c : cases) {
        WriteResult result;
        {
            DiskFaults disk;
            c.set(disk);
            result = AtomicFile::write(path, sizeable('n'), Permissions::ReadableByAll);
        }
        EXPECT_FALSE(result.stored()) << c.what;
        EXPECT_EQ(result.error, c.error) << c.what << ": " << result.failure.toStdString();
        EXPECT_TRUE(result.failure.contains(path)) << c.what << ": " << result.failure.toStdString();
        EXPECT_EQ(bytesOf(path), old) << c.what;
        EXPECT_EQ(statusOf(path).st_ino, inode) << c.what;
        EXPECT_EQ(modeOf(path), 0640u) << c.what;
        EXPECT_EQ(folderEntries(), QStringList({QStringLiteral("settings.json")})) << c.what;
    }
    // A failed sync of the folder comes after the rename: the new file is in place.
    DiskFaults disk;
    // The folder sync is the last step, after the rename, so its failure still leaves the new file
    // stored.
    disk.fail(Step::FolderSync, EIO);
    EXPECT_TRUE(AtomicFile::write(path, "new", Permissions::ReadableByAll));
    EXPECT_EQ(bytesOf(path), "new");
}

// The kernel's own refusal, not the seam's: a file size limit (EFBIG), in a
// child process of its own so the limit binds nothing else.
TEST_F(AtomicFileTest, AFileSizeLimitOfTheSystemKeepsTheOldFile)
{
    // The threadsafe style runs the child as a fresh run of the test binary instead of forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray old = sizeable('o');
    ASSERT_TRUE(writeFile(path, old));
    const auto overLimit = [&] {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal
        // ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 4096-byte limit is below the 10001-byte new content, but the old file, already
        // written, is kept.
        const rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteResult result = AtomicFile::write(path, sizeable('n'), Permissions::OwnerOnly);
        int code = 0;
        // Each failed check exits with its own code (1 wrong error, 2 old bytes changed, 3 an
        // extra entry), so the code shows which check failed.
        if (result.error != EFBIG) {
            std::fprintf(stderr, "error %d: %s\n", result.error, qPrintable(result.failure));
            code = 1;
        } else if (bytesOf(path) != old) {
            code = 2;
        } else if (folderEntries().size() != 1) {
            code = 3;
        }
        // _Exit runs no destructor, so the child removes its copy of the folder here.
        dir.remove(); // the child's own folder: _Exit runs no destructor
        std::_Exit(code);
    };
    EXPECT_EXIT(overLimit(), ::testing::ExitedWithCode(0), "");
}

// A real full disk: a tiny tmpfs in a mount namespace of a child's own, where
// the system allows one (it needs CAP_SYS_ADMIN).
TEST_F(AtomicFileTest, ARealFullDiskKeepsTheOldFile)
{
    // A probe child checks whether a private mount namespace can be made here; if it cannot, the
    // test is skipped and no death test runs.
    const pid_t probe = ::fork();
    if (probe == 0)
        ::_exit(::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 0
                                                                                                                 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        GTEST_SKIP() << "no mount namespace here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto onFullDisk = [&] {
        const QString disk = dir.filePath(QStringLiteral("disk"));
        const QString file = disk + QStringLiteral("/settings.json");
        const QByteArray old = sizeable('o');
        int code = 0;
        // Code 10 means the folder, namespace or tmpfs could not be set up; code 11 means the old
        // file could not be written.
        if (!QDir().mkpath(disk) || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("lakri-test", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0) {
            code = 10;
        } else if (!writeFile(file, old)) {
            code = 11;
        } else {
            // Fill the rest, so the new file finds no room.
            QFile filler(disk + QStringLiteral("/filler"));
            if (filler.open(QIODevice::WriteOnly)) {
                // Writes 4096-byte blocks until a write or a flush fails, that is, until the 64k
                // tmpfs is full.
                while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
                }
            }
            filler.close();
            const WriteResult result = AtomicFile::write(file, sizeable('n'), Permissions::OwnerOnly);
            if (result.error != ENOSPC) {
                std::fprintf(stderr, "error %d: %s\n", result.error, qPrintable(result.failure));
                code = 1;
            } else if (bytesOf(file) != old) {
                code = 2;
            } else if (QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != 2) {
                code = 3; // only the file and the filler
            }
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
        }
        dir.remove(); // the child's own folder: _Exit runs no destructor
        std::_Exit(code);
    };
    EXPECT_EXIT(onFullDisk(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AtomicFileTest, AppendAddsAllOrNothing)
{
    // The first append creates the file; under the fixture's umask 022 it gets mode 0644.
    ASSERT_TRUE(AtomicFile::append(path, "eins\n"));
    ASSERT_TRUE(AtomicFile::append(path, "zwei\n"));
    EXPECT_EQ(bytesOf(path), "eins\nzwei\n");
    EXPECT_EQ(modeOf(path), 0644u);
    {
        DiskFaults disk;
        // Writes of 3 bytes put "dre" on disk, then the second write fails with ENOSPC; the file
        // must keep only the two whole lines.
        disk.shortWrites(3);
        disk.fail(Step::Write, ENOSPC, 2); // after "dre"
        const WriteResult result = AtomicFile::append(path, "drei\n");
        EXPECT_EQ(result.error, ENOSPC);
    }
    EXPECT_EQ(bytesOf(path), "eins\nzwei\n") << "no half line";
}

TEST_F(AtomicFileTest, RenameRemoveAndFoldersReportTheSystemsReason)
{
    const QString other = dir.filePath(QStringLiteral("other"));
    ASSERT_TRUE(writeFile(path, "a"));
    EXPECT_TRUE(AtomicFile::rename(path, other));
    EXPECT_EQ(bytesOf(other), "a");
    // Renaming a source that is gone reports ENOENT, while removing a missing file counts as
    // success.
    EXPECT_EQ(AtomicFile::rename(path, other).error, ENOENT);
    EXPECT_TRUE(AtomicFile::remove(other));
    EXPECT_TRUE(AtomicFile::remove(other)) << "a missing file counts as removed";

    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    // The last folder gets the mode asked for, 0700, while the folders made on the way get 0777
    // under umask 022, that is 0755.
    EXPECT_TRUE(AtomicFile::makeFolder(deep, 0700));
    EXPECT_EQ(modeOf(deep), 0700u);
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("a"))), 0755u);
    EXPECT_TRUE(AtomicFile::makeFolder(deep)) << "an existing folder is made";
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    // A path through a regular file, or a folder at the path of a regular file, reports ENOTDIR.
    EXPECT_EQ(AtomicFile::makeFolder(dir.filePath(QStringLiteral("file/sub"))).error, ENOTDIR);
    EXPECT_EQ(AtomicFile::makeFolder(dir.filePath(QStringLiteral("file"))).error, ENOTDIR);
}

} // namespace
