/*
 * Checks how LocalSingleInstance::defaultRuntimeDir chooses a folder. It uses XDG_RUNTIME_DIR only
 * when that is a real folder owned by this user and closed to others, and it never changes that
 * folder. Otherwise it falls back to a folder under XDG_CACHE_HOME, which it creates or closes to
 * 0700 when it is ours. It gives an empty result when that folder is a link, a file, another
 * user's folder, or sits in a folder everyone may write to, and it then leaves the entry
 * untouched. Even with an empty result, becomePrimary must still succeed.
 */
#include "platform/PrivateFolder.h"
#include "platform/linux/LocalSingleInstance.h"
#include "support/EnvironmentGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used as the owner of another user's folder; chown to it only works as root, hence needsRoot.
constexpr uid_t kNobody = 65534;

// lstat reports a symbolic link itself, not its target, so a link is seen as a link. On failure it
// returns a zeroed struct, so a missing entry reads as mode 0.
struct stat statOf(const QString& path)
{
    struct stat info = {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

void makeFolder(const QString& path, mode_t mode, uid_t owner = geteuid())
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    // chown to one's own uid works without privileges, so the same helper also builds folders that
    // are ours.
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
}

// What the fallback folder may be found as, before the program first looks.
struct Prepared
{
    const char* what;
    bool needsRoot;
    std::function<void(const QString& folder, const QString& elsewhere)> prepare;
    // Whether the prepared folder is expected to be chosen, as opposed to an empty result or the
    // fallback.
    bool used;
};

class PrivateFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString cache = dir.filePath(QStringLiteral("cache"));
    QString fallback = cache + QStringLiteral("/lakri-run");
    QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    // An empty XDG_RUNTIME_DIR makes the fallback under the cache folder the only candidate in the
    // first test.
    EnvironmentGuard noRuntime{"XDG_RUNTIME_DIR", QByteArray()};
    EnvironmentGuard cacheHome{"XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cache")))};
};

TEST_F(PrivateFolderTest, FallbackFolderIsUsedOnlyWhenItIsThisUsersAlone)
{
    const std::vector<Prepared> cases = {
        {"missing", false, [](const QString&, const QString&) {}, true},
        {"ours, open to all (closed on use)", false,
         [](const QString& folder, const QString&) { makeFolder(folder, 0755); }, true},
        {"a link to a private folder of ours", false,
         [](const QString& folder, const QString& other) {
             makeFolder(other, 0700);
             QDir().mkpath(QFileInfo(folder).absolutePath());
             ASSERT_TRUE(QFile::link(other, folder));
         },
         false},
        {"a plain file", false,
         [](const QString& folder, const QString&) {
             QDir().mkpath(QFileInfo(folder).absolutePath());
             QFile file(folder);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"in a folder everyone may write to", false,
         [](const QString& folder, const QString&) { makeFolder(QFileInfo(folder).absolutePath(), 0777); }, false},
        {"another user's, open to all", true,
         [](const QString& folder, const QString&) { makeFolder(folder, 0755, kNobody); }, false},
        {"another user's, closed", true,
         [](const QString& folder, const QString&) { makeFolder(folder, 0700, kNobody); }, false},
    };
    for (const Prepared& prepared : cases) {
        SCOPED_TRACE(prepared.what);
        // Cases that need another user's ownership are reported as skipped and passed over when
        // not running as root.
        if (prepared.needsRoot && geteuid() != 0) {
            std::cout << "[ SKIPPED  ] \"" << prepared.what << "\" needs root to create another user's folder\n";
            continue;
        }
        // Every case uses the same paths, so both trees are cleared first to keep earlier cases
        // from leaking in.
        QDir(cache).removeRecursively();
        QDir(elsewhere).removeRecursively();
        prepared.prepare(fallback, elsewhere);
        // Taken before the call, so a folder that is not used can be shown to be left exactly as
        // found.
        const struct stat before = statOf(fallback);

        const QString chosen = LocalSingleInstance::defaultRuntimeDir();
        if (prepared.used) {
            EXPECT_EQ(chosen, fallback);
            EXPECT_TRUE(PrivateFolder::isPrivate(fallback));
            EXPECT_EQ(statOf(fallback).st_mode & 07777, 0700u);
        } else {
            EXPECT_TRUE(chosen.isEmpty()) << chosen.toStdString();
            const struct stat after = statOf(fallback);
            EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
            EXPECT_EQ(after.st_uid, before.st_uid);
            // No lock file may appear in the rejected folder or, through a link, in its target.
            EXPECT_FALSE(QFile::exists(fallback + QStringLiteral("/lakri.lock")));
            EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral("/lakri.lock")));
        }
        // Whatever was found, the program starts and rings.
        LocalSingleInstance instance(chosen);
        EXPECT_TRUE(instance.becomePrimary());
    }
}

TEST_F(PrivateFolderTest, RuntimeFolderIsUsedOnlyWhenItIsThisUsersAlone)
{
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const std::vector<Prepared> cases = {
        {"private", false, [](const QString& folder, const QString&) { makeFolder(folder, 0700); }, true},
        {"ours but open to all", false, [](const QString& folder, const QString&) { makeFolder(folder, 0755); }, false},
        {"a link to a private folder of ours", false,
         [](const QString& folder, const QString& other) {
             makeFolder(other, 0700);
             ASSERT_TRUE(QFile::link(other, folder));
         },
         false},
        {"another user's", true, [](const QString& folder, const QString&) { makeFolder(folder, 0700, kNobody); },
         false},
    };
    EnvironmentGuard runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    for (const Prepared& prepared : cases) {
        SCOPED_TRACE(prepared.what);
        if (prepared.needsRoot && geteuid() != 0)
            continue;
        // A link or file left by an earlier case is removed first, before the folder removal.
        QFile::remove(runtime);
        QDir(runtime).removeRecursively();
        QDir(elsewhere).removeRecursively();
        prepared.prepare(runtime, elsewhere);
        // Mode of the entry itself through lstat, so for the link case this is the link's own
        // mode.
        const mode_t before = statOf(runtime).st_mode;
        // Not ours alone: the private folder under the cache takes its place.
        EXPECT_EQ(LocalSingleInstance::defaultRuntimeDir(), prepared.used ? runtime : fallback);
        EXPECT_EQ(statOf(runtime).st_mode, before) << "the runtime folder is never changed";
    }
}

} // namespace
