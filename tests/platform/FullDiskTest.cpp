/*
 * Checks every file writer of the program against a simulated full disk. Each writer first stores
 * an old version on a healthy disk. The next write then runs while DiskFaults makes the disk
 * appear full. The test checks that the write reports ENOSPC, that the old bytes are still in
 * place, and that no new entry, hidden ones included, is left in the file's folder. The cases run
 * in array order and share one registry, so a later case can depend on the file an earlier one
 * left.
 */
#include "bell/JournalWriter.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "platform/RegistryStore.h"
#include "services/AdminPassword.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "support/DiskFaults.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every writer of the program on a full disk: the file it would replace keeps
// its bytes, nothing is left beside it, and the writer says it did not store.
TEST(FullDiskTest, EveryWriterKeepsTheOldFileAndReportsTheFailure)
{
    QTemporaryDir dir;
    const QString settingsFile = dir.filePath(QStringLiteral("config/Lakri/settings.json"));
    const QString registryFile = dir.filePath(QStringLiteral("config/Lakri/registry.json"));
    const QString machineFile = dir.filePath(QStringLiteral("xdg/Lakri/registry.json"));
    const QString autostartFile = dir.filePath(QStringLiteral("config/autostart/lakri.desktop"));
    const QString journalFile = dir.filePath(QStringLiteral("state/Lakri/jurnal-bel.log"));
    SettingsStore settings(settingsFile);
    JsonRegistryStore registry(registryFile, machineFile);
    AdminPassword password(registry);
    XdgAutostartEntry autostart(autostartFile);
    // The bell-journal case relies on the arguments given here: its second line is written when
    // the journal rotates.
    JournalWriter journal(journalFile, 100, 2);
    // Each line is flushed at once, so the disk write and its errno happen inside the full-disk
    // window rather than later.
    const auto journalLine = [&](const QString& line) {
        journal.append(line);
        journal.flush();
        return journal.lastError();
    };

    struct Writer
    {
        const char* what;
        QString file;
        std::function<void()> before;     // puts the old file in place
        std::function<int()> write;       // the write on the full disk: its errno
        QString keptAt = QString();       // where the old bytes must be afterwards; file when empty
        std::function<void()> check = {}; // anything more the old file must still say
    };
    const Writer writers[] = {
        {"settings",
         settingsFile,
         [&] { ASSERT_TRUE(settings.write(SettingsKeys::Pasw, QStringLiteral("Y"))); },
         [&] { return settings.write(SettingsKeys::X, QStringLiteral("1200")).error; },
         {},
         [&] { EXPECT_EQ(settings.storedText(SettingsKeys::Pasw), "Y") << "the password switch stays on"; }},
        {"password",
         registryFile,
         [&] { ASSERT_TRUE(password.store(QStringLiteral("lama"))); },
         [&] { return password.store(QStringLiteral("baru")).error; },
         {},
         [&] { EXPECT_TRUE(password.matches(QStringLiteral("lama"))); }},
        {"password removed", registryFile, [] {},
         [&] {
             return registry
                 .deleteValue(RegistryRoot::CurrentUser, AdminPassword::keyPath(), AdminPassword::valueName())
                 .error;
         }},
        {"machine-wide registry", machineFile,
         [&] {
             ASSERT_TRUE(registry.writeText(RegistryRoot::LocalMachine, QStringLiteral("Software\\Run"),
                                            QStringLiteral("Lakri"), QStringLiteral("/usr/bin/lakri")));
         },
         [&] {
             return registry
                 .writeText(RegistryRoot::LocalMachine, QStringLiteral("Software\\Run"), QStringLiteral("Lakri"),
                            QStringLiteral("/opt/lakri"))
                 .error;
         }},
        {"autostart entry",
         autostartFile,
         [&] { ASSERT_TRUE(autostart.add(QStringLiteral("/usr/lib/lakri/lakri"))); },
         [&] { return autostart.add(QStringLiteral("/opt/lakri/lakri")).error; },
         {},
         [&] {
             EXPECT_EQ(XdgAutostartEntry::startedProgram(QString::fromUtf8(bytesOf(autostartFile))
                                                             .section(QStringLiteral("Exec="), 1)
                                                             .section(QLatin1Char('\n'), 0, 0)),
                       "/usr/lib/lakri/lakri");
         }},
        {"bell journal at its rotation", journalFile, [&] { ASSERT_EQ(journalLine(QString(80, QLatin1Char('x'))), 0); },
         [&] { return journalLine(QString(40, QLatin1Char('y'))); }, journalFile + QStringLiteral(".1")},
    };
    for (const Writer& writer : writers) {
        writer.before();
        // The old file must have content; if it were empty, an empty file after the write would
        // prove nothing.
        const QByteArray old = bytesOf(writer.file);
        ASSERT_FALSE(old.isEmpty()) << writer.what;
        // Hidden files are listed too, so a leftover dot-named temporary file would show up in the
        // comparison.
        const QStringList beside = QDir(QFileInfo(writer.file).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        int error = 0;
        {
            // The full-disk state lasts only for this block, so the checks below read the files
            // from a working disk.
            DiskFaults disk;
            disk.full();
            error = writer.write();
        }
        // ENOSPC is the errno for no space left on the device; every writer must pass it up
        // instead of claiming success.
        EXPECT_EQ(error, ENOSPC) << writer.what;
        const QString kept = writer.keptAt.isEmpty() ? writer.file : writer.keptAt;
        EXPECT_EQ(bytesOf(kept), old) << writer.what;
        QStringList after = QDir(QFileInfo(writer.file).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        // The rotated file is the one new entry allowed; removing it leaves only real leftovers to
        // compare.
        if (!writer.keptAt.isEmpty())
            after.removeAll(QFileInfo(writer.keptAt).fileName());
        EXPECT_EQ(after, beside) << writer.what << ": nothing left beside";
        if (writer.check)
            writer.check();
    }
}

} // namespace
