/*
 * Checks file permissions of the stores under a umask of 022, where anything not set on purpose
 * would be readable by all. The user's settings and registry files must end up in a 0700 folder
 * with mode 0600. This must hold when they are first created, when they are written over open
 * files left from before, and when they are only opened. The machine-wide registry keeps 0755 and
 * 0644 so every user can read it.
 */
#include "platform/RegistryStore.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace {

// Returns the permission bits, including setuid, setgid and sticky, or 0 when stat fails, so a
// missing file never matches an expected mode.
mode_t modeOf(const QString& path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Files are made as an ordinary desktop session makes them (umask 022), so
// anything not set on purpose comes out readable by all.
class PrivateFilesTest : public ::testing::Test
{
protected:
    // umask is process-wide and returns the previous mask, which TearDown puts back so later tests
    // are unaffected.
    void SetUp() override { m_oldMask = ::umask(022); }
    void TearDown() override { ::umask(m_oldMask); }

    // What an older version left: the folder 0755, the file 0644 with content.
    void leaveOpenFiles(const QString& file)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        // chmod is explicit because the folder may already be 0700 from an earlier write, and
        // mkpath leaves an existing folder as it is.
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), 0755), 0);
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("{}");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    }

    QTemporaryDir dir;
    QString settingsFile = dir.filePath(QStringLiteral("config/Lakri/settings.json"));
    QString registryFile = dir.filePath(QStringLiteral("config/Lakri/registry.json"));
    QString machineFile = dir.filePath(QStringLiteral("etc-xdg/Lakri/registry.json"));

private:
    mode_t m_oldMask = 022;
};

TEST_F(PrivateFilesTest, TheUsersSettingsAndPasswordStoreAreForTheUserAlone)
{
    struct Writer
    {
        const char* what;
        QString file;
        std::function<void()> write;
    };
    // Made before the files, so the open ones below are met by the write itself.
    SettingsStore settings(settingsFile);
    JsonRegistryStore registry(registryFile, machineFile);
    const Writer writers[] = {
        {"settings", settingsFile, [&] { settings.write(SettingsKeys::Pasw, QStringLiteral("Y")); }},
        {"password store", registryFile,
         [&] {
             registry.writeText(RegistryRoot::CurrentUser, QStringLiteral("Software\\Lakri"), QStringLiteral("PaswdV"),
                                QStringLiteral("hash"));
         }},
    };
    for (const Writer& writer : writers) {
        const QString& file = writer.file;
        const QString folder = QFileInfo(file).absolutePath();
        // Made fresh ...
        QDir(dir.filePath(QStringLiteral("config"))).removeRecursively();
        writer.write();
        EXPECT_EQ(modeOf(folder), 0700u) << writer.what << ", new";
        EXPECT_EQ(modeOf(file), 0600u) << writer.what << ", new";
        // ... and over what an older version left open to all.
        leaveOpenFiles(file);
        writer.write();
        EXPECT_EQ(modeOf(folder), 0700u) << writer.what << ", over an open one";
        EXPECT_EQ(modeOf(file), 0600u) << writer.what << ", over an open one";
    }
}

TEST_F(PrivateFilesTest, OpenFilesOfAnOlderVersionAreClosedAtStartBeforeAnyWrite)
{
    leaveOpenFiles(registryFile);
    leaveOpenFiles(settingsFile);
    const JsonRegistryStore registry(registryFile, machineFile);
    EXPECT_EQ(modeOf(registryFile), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(registryFile).absolutePath()), 0700u);

    // Constructing the registry store has already closed the shared folder to 0700, so it is
    // opened again to show that the settings store closes it on its own.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(settingsFile).absolutePath()).constData(), 0755), 0);
    const SettingsStore settings(settingsFile);
    EXPECT_EQ(modeOf(settingsFile), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(settingsFile).absolutePath()), 0700u);
}

TEST_F(PrivateFilesTest, TheMachineWideStoreStaysReadableByAllUsers)
{
    JsonRegistryStore registry(registryFile, machineFile);
    registry.writeText(RegistryRoot::LocalMachine, QStringLiteral("Software\\Run"), QStringLiteral("Lakri"),
                       QStringLiteral("/usr/bin/lakri"));
    // 0755 and 0644 are exactly what umask 022 gives, so the machine store is not tightened.
    EXPECT_EQ(modeOf(QFileInfo(machineFile).absolutePath()), 0755u);
    EXPECT_EQ(modeOf(machineFile), 0644u);
}

} // namespace
