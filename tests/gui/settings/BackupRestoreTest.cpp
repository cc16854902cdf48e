/*
 * Tests backing up and restoring the schedule file through BackupFrame and ScheduleRestore, with
 * file dialogs and message boxes answered from program.boxes. Backups are compared row by row with
 * rowsOf. Restores are judged by the schedule's bytes, the files left in the program folder,
 * whether the connection stays open, and whether the program ends. restoreWith runs
 * ScheduleRestore directly with a commit callback as the swap's last step, so a test can stall the
 * swap, throw before or after staged.commit(), or spoil the file after the rename. ringMondaySeven
 * and BellHeartbeat show which schedule the bells read during and after a restore.
 */
#include "bell/BellHeartbeat.h"
#include "bell/BellTrigger.h"
#include "bell/RepeatWatcher.h"
#include "platform/ErrorText.h"
#include "settings/BackupFrame.h"
#include "settings/ScheduleBackup.h"
#include "settings/ScheduleRestore.h"
#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/ScheduleFile.h"
#include "support/CraftedSchedules.h"
#include "support/HangGuard.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;

// Every row of a schedule file, the reserved one included, as text.
QStringList rowsOf(const QString& path)
{
    // ORDER BY id gives a fixed order, so two files compare equal only when they hold the same
    // rows in the same order.
    auto database = Database::openExisting(path);
    QueryResult rows = database->query(QStringLiteral("SELECT * FROM Data ORDER BY id"));
    QStringList out;
    for (rows.moveFirst(); !rows.atEnd(); rows.moveNext()) {
        QStringList row;
        // Values are taken by name in ScheduleFile's column order, so rows from different files
        // line up column for column.
        for (const QString& column : ScheduleFile::columns())
            row << rows.value(column);
        out << row.join(u'|');
    }
    return out;
}

// Works through the sqlite3 C API directly, apart from the program's Database, to build files the
// program never wrote. sqlite3_open creates the file when it is missing.
void runSql(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec sets error only on failure, and sqlite3_free does nothing with a null pointer.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

class BackupRestoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.openSchedule();
        // A fresh frame for each test, over the schedule opened just before.
        frame = std::make_unique<BackupFrame>(program.services);
    }
    QString backupDir() const { return program.dir() + QStringLiteral("/Backup"); }
    void clickBackup(const QString& target)
    {
        // The file answer is queued before the click, so the dialog the click opens returns it.
        // With nothing queued, the dialog reads as cancelled.
        program.boxes.fileAnswers.push_back(target);
        QTest::mouseClick(frame->backupButton(), Qt::LeftButton);
    }
    void clickRestore(const QString& chosen)
    {
        program.boxes.fileAnswers.push_back(chosen);
        QTest::mouseClick(frame->restoreButton(), Qt::LeftButton);
    }
    // A schedule of its own for the fasting month, saved beside the program's.
    QString fastingBackup()
    {
        // Copied from the program's own file so it has the expected table. Then only one Monday
        // bell at 07:30 is left, so its sound tells the two schedules apart.
        const QString path = program.dir() + QStringLiteral("/puasa.db3");
        ScheduleFile::copy(program.databasePath(), path);
        auto database = Database::openExisting(path);
        Timetable timetable(*database);
        timetable.removeAll();
        timetable.add({QStringLiteral("SENIN"), QStringLiteral("07:30:00"), QStringLiteral("/bel/puasa.mp3"),
                       QStringLiteral("MASUK BULAN PUASA"), 1});
        return path;
    }
    // Restores chosen, answering Yes, with commit as the swap's last step.
    void restoreWith(const QString& chosen, const ScheduleRestore::Commit& commit)
    {
        program.boxes.fileAnswers.push_back(chosen);
        program.boxes.answers = {BoxAnswer::Yes};
        // Runs the restore with the given commit rather than the frame's button, so the swap's
        // last step is under the test's control.
        ScheduleRestore(program.services, commit).run();
    }
    // The schedule's files in the program folder: staged copies, kept ones.
    QStringList scheduleFiles() const
    {
        // Hidden names are included, so staged copies and kept schedules appear beside Lakri.db3.
        return QDir(program.dir()).entryList({QStringLiteral("*Lakri*")}, QDir::Files | QDir::Hidden);
    }
    // The sound of the first Monday bell, from the connection the bells use.
    QStringList ringMondaySeven()
    {
        // A fresh trigger over program.engine on each call. It resolves the Monday's bells from
        // the open connection and rings the one due at 07:00, if any. The result is the list of
        // sounds played, which is empty when nothing is due.
        RepeatWatcher watcher(program.sound);
        BellTrigger trigger(program.engine, watcher);
        program.sound.plays.clear();
        TodaysBells bells(program.connection, program.locale);
        bells.resolve(QDate(2026, 12, 14)); // a Monday
        if (const BellEntry* due = bells.at(QDateTime(QDate(2026, 12, 14), QTime(7, 0))))
            trigger.ring(*due);
        return program.sound.plays;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const BoxRequest& box : program.boxes.shown())
            out << box.text;
        return out;
    }

    TestProgram program;
    std::unique_ptr<BackupFrame> frame;
};

TEST_F(BackupRestoreTest, HasItsButtonsAndDialogs)
{
    EXPECT_EQ(frame->objectName(), "FrBackup");
    EXPECT_EQ(frame->title(), "Cetak / Backup / Restore");
    EXPECT_EQ(frame->printButton()->text(), "&Cetak");
    EXPECT_EQ(frame->backupButton()->text(), "&Backup");
    EXPECT_EQ(frame->restoreButton()->text(), "&Restore");
    // The frame also keeps its button geometry.
    EXPECT_EQ(frame->backupButton()->geometry(), QRect(144, 36, 97, 31));

    // Cancel in either dialog does nothing at all.
    const QByteArray before = bytesOf(program.databasePath());
    QTest::mouseClick(frame->backupButton(), Qt::LeftButton);
    QTest::mouseClick(frame->restoreButton(), Qt::LeftButton);
    ASSERT_EQ(program.boxes.fileRequests.size(), 2);
    const FileRequest& save = program.boxes.fileRequests[0];
    const FileRequest& open = program.boxes.fileRequests[1];
    EXPECT_EQ(save.mode, FileRequest::Mode::Save);
    EXPECT_EQ(save.title, "Backup Data");
    EXPECT_EQ(open.mode, FileRequest::Mode::Open);
    EXPECT_EQ(open.title, "Ambil Data");
    for (const FileRequest& request : {save, open}) {
        EXPECT_EQ(request.folder, backupDir());
        EXPECT_TRUE(request.filter.contains(QStringLiteral("(*.db3)")));
    }
    // The backup folder exists after the dialogs have opened, even though nothing was saved.
    EXPECT_TRUE(QDir(backupDir()).exists());
    EXPECT_TRUE(program.boxes.shown().isEmpty());
    EXPECT_EQ(bytesOf(program.databasePath()), before);
    EXPECT_FALSE(program.end.hasEnded());
}

TEST_F(BackupRestoreTest, BackupHoldsEveryCommittedRowWhileAnotherConnectionIsWriting)
{
    const QStringList committed = rowsOf(program.databasePath());
    // Another connection holds a write transaction open (and the program's
    // own connection is open) while the copy is taken.
    sqlite3* writer = nullptr;
    // BEGIN IMMEDIATE takes the write lock, and the inserted row is never committed. A correct
    // backup holds only the committed rows.
    ASSERT_EQ(sqlite3_open(program.databasePath().toUtf8().constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN IMMEDIATE; INSERT INTO Data VALUES ('RABU','09:00:00','x','BELUM JADI',3,999);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString target = backupDir() + QStringLiteral("/reguler.db3");
    clickBackup(target);
    // Rolled back only after the backup, so the writer held its lock for the whole copy.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    EXPECT_EQ(texts(), QStringList({"Backup data berhasil !"}));
    EXPECT_EQ(program.boxes.shown()[0].icon, BoxIcon::Information);
    EXPECT_EQ(program.boxes.shown()[0].title, "Lakri");
    // committed includes the reserved row, which is why the program's own listAll is expected to
    // give one fewer.
    EXPECT_GT(committed.size(), 10);
    EXPECT_EQ(rowsOf(target), committed);
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden), QStringList({"reguler.db3"}))
        << "no staged file left behind";
    // The program's connection goes on working.
    EXPECT_EQ(program.connection.timetable().listAll().size(), committed.size() - 1);
}

TEST_F(BackupRestoreTest, BackupAsksBeforeReplacingAnExistingFile)
{
    const QString target = backupDir() + QStringLiteral("/lama.db3");
    QDir().mkpath(backupDir());
    ASSERT_TRUE(writeFile(target, "jadwal lama"));
    // No to the replace question keeps the old file's bytes; Yes afterwards overwrites it with a
    // full copy.
    program.boxes.answers = {BoxAnswer::No};
    clickBackup(target);
    EXPECT_EQ(bytesOf(target), "jadwal lama");
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(program.boxes.shown()[0].title, "Confirm");
    EXPECT_TRUE(program.boxes.shown()[0].text.contains(QStringLiteral("lama.db3")));

    program.boxes.answers = {BoxAnswer::Yes};
    clickBackup(target);
    EXPECT_EQ(rowsOf(target), rowsOf(program.databasePath()));
    EXPECT_EQ(texts().last(), "Backup data berhasil !");
}

TEST_F(BackupRestoreTest, BackupThatCannotBeWrittenIsReportedNotPraised)
{
    // The first target is a folder named like a schedule file, and the second lies in a folder
    // that does not exist. errors lists the errno each should give, in the same order as targets.
    QDir().mkpath(backupDir() + QStringLiteral("/folder.db3"));
    const QString targets[] = {backupDir() + QStringLiteral("/folder.db3"),
                               program.dir() + QStringLiteral("/tidak-ada/jadwal.db3")};
    const int errors[] = {EISDIR, ENOENT};
    for (int i = 0; i < 2; ++i) {
        const QString& target = targets[i];
        const qsizetype before = program.boxes.shown().size();
        clickBackup(target);
        ASSERT_EQ(program.boxes.shown().size(), before + 1) << target.toStdString();
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation) << target.toStdString();
        // The text is the errno number, " - ", then ErrorText's message for it, and not the
        // system's own wording.
        EXPECT_TRUE(box.text.contains(QStringLiteral(" - "))) << box.text.toStdString();
        EXPECT_NE(box.text, "Backup data berhasil !");
        // Said in Indonesian, with what to do; not "No such file or directory".
        EXPECT_EQ(box.text, QString::number(errors[i]) + QStringLiteral(" - ") + ErrorText::forSystemError(errors[i]));
        EXPECT_FALSE(box.text.contains(qt_error_string(errors[i]))) << box.text.toStdString();
    }
    EXPECT_TRUE(QFileInfo(backupDir() + QStringLiteral("/folder.db3")).isDir());
    // Neither failure left a file in the backup folder.
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The schedule file itself is no backup target: the open connection would lose it.
    const QByteArray schedule = bytesOf(program.databasePath());
    // Choosing the schedule file itself gives an Informasi box and leaves its bytes as they were.
    clickBackup(program.databasePath());
    EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
    EXPECT_EQ(bytesOf(program.databasePath()), schedule);
}

TEST_F(BackupRestoreTest, RestoreRefusesWhatIsNoIntactScheduleAndKeepsTheSchedule)
{
    // A plain text file and a database without a Data table.
    QDir().mkpath(backupDir());
    const QString text = backupDir() + QStringLiteral("/catatan.db3");
    ASSERT_TRUE(writeFile(text, "SENIN 07:00 upacara\n"));
    const QString foreign = backupDir() + QStringLiteral("/lain.db3");
    runSql(foreign, "CREATE TABLE Siswa (Nama TEXT); INSERT INTO Siswa VALUES ('Budi');");
    const QString shuffled = backupDir() + QStringLiteral("/kolom.db3");
    // A Data table declared with its own column order and holding no rows.
    runSql(shuffled, "CREATE TABLE Data (Hari TEXT, Jam TEXT, Ket TEXT, Data TEXT, idHr INTEGER, id INTEGER);");
    // A long backup cut off half-way, as a full USB stick leaves it.
    const QString truncated = backupDir() + QStringLiteral("/terpotong.db3");
    ScheduleFile::copy(program.databasePath(), truncated);
    // 400 extra rows push the file past 16384 bytes before it is cut to half its size. A
    // 40000-byte file, for example, would keep its first 20000 bytes.
    runSql(truncated, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 400) "
                      "INSERT INTO Data SELECT 'RABU', printf('%02d:%02d:00', i/60, i%60), "
                      "'/bel/jadwal-panjang.mp3', printf('KETERANGAN YANG CUKUP PANJANG %d', i), 3, 1000+i FROM n;");
    const qint64 size = QFileInfo(truncated).size();
    ASSERT_GT(size, 16384);
    ASSERT_TRUE(QFile::resize(truncated, size / 2));

    const QByteArray schedule = bytesOf(program.databasePath());
    // Each file must be refused with the same text, leaving the schedule, the connection and the
    // program as they were.
    for (const QString& chosen : {text, foreign, shuffled, truncated}) {
        const qsizetype before = program.boxes.shown().size();
        clickRestore(chosen);
        ASSERT_EQ(program.boxes.shown().size(), before + 1) << chosen.toStdString();
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.text, ScheduleRestore::refusedText(QFileInfo(chosen).fileName()));
        EXPECT_EQ(box.icon, BoxIcon::Information);
        EXPECT_EQ(bytesOf(program.databasePath()), schedule) << chosen.toStdString();
        EXPECT_TRUE(program.connection.isOpen());
        EXPECT_FALSE(program.end.hasEnded());
    }
    // A refused restore leaves no staged copy beside the schedule.
    EXPECT_EQ(QDir(program.dir()).entryList({QStringLiteral("*.db3*")}, QDir::Files | QDir::Hidden),
              QStringList({"Lakri.db3"}));
}

TEST_F(BackupRestoreTest, RestoreDeclinedLeavesEverythingAsItWas)
{
    // No to the confirmation means the restore is only asked about, and nothing changes.
    const QString backup = fastingBackup();
    const QByteArray schedule = bytesOf(program.databasePath());
    program.boxes.answers = {BoxAnswer::No};
    clickRestore(backup);
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(program.boxes.shown()[0].title, "Confirm");
    EXPECT_EQ(bytesOf(program.databasePath()), schedule);
    EXPECT_TRUE(program.connection.isOpen());
    EXPECT_FALSE(program.end.hasEnded());
}

TEST_F(BackupRestoreTest, RestoreReplacesTheScheduleEndsTheProgramAndTheNextStartRingsFromIt)
{
    const QString backup = fastingBackup();
    // The bytes before the restore, to compare with the copy that is kept.
    const QByteArray replaced = bytesOf(program.databasePath());
    program.boxes.answers = {BoxAnswer::Yes};
    clickRestore(backup);

    // Two boxes: the confirmation and then the done message.
    ASSERT_EQ(program.boxes.shown().size(), 2);
    const BoxRequest& done = program.boxes.shown()[1];
    EXPECT_EQ(done.text, "Restore data berhasil,\r\nSilahkan restart aplikasi Lakri");
    EXPECT_EQ(done.icon, BoxIcon::Information);
    EXPECT_EQ(done.title, "Lakri");
    // A finished restore ends the program and closes its connection, so nothing keeps reading the
    // replaced file.
    EXPECT_TRUE(program.end.hasEnded());
    EXPECT_FALSE(program.connection.isOpen());
    EXPECT_EQ(rowsOf(program.databasePath()), rowsOf(backup));
    // The replaced schedule stays beside the new one.
    const QStringList kept =
        QDir(program.dir()).entryList({QStringLiteral("Lakri-sebelum-restore-20261214-070000.db3")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(bytesOf(program.dir() + QLatin1Char('/') + kept[0]), replaced);

    // The next start opens the restored schedule and rings from it.
    ScheduleConnection next;
    // A new connection and services built from the same fakes, as a new start would build them.
    next.open(program.databasePath());
    EngineServices started{program.folder,   program.settings, next,        program.clock,   program.locale,
                           program.launcher, program.sound,    program.end, program.registry};
    RepeatWatcher watcher(program.sound);
    BellTrigger trigger(started, watcher);
    TodaysBells bells(next, program.locale);
    bells.resolve(QDate(2026, 12, 14));                     // a Monday
    for (const QTime& time : {QTime(7, 30), QTime(7, 0)}) { // 07:00 is the replaced schedule's bell
        if (const BellEntry* due = bells.at(QDateTime(QDate(2026, 12, 14), time)))
            trigger.ring(*due);
    }
    // Only the backup's 07:30 bell plays; nothing rings at 07:00.
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/puasa.mp3"}));
}

// The installed program links its schedule in from a shared folder where every
// member of a group may change it.
TEST_F(BackupRestoreTest, RestoreThroughALinkedScheduleReplacesTheLinkedFileAndKeepsItShared)
{
    const QString backup = fastingBackup();
    // The program's file is moved into shared and replaced by a symlink, with mode 0664. The
    // connection is released for the move and opened again afterwards.
    const QString shared = program.dir() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString real = shared + QStringLiteral("/Lakri.db3");
    program.connection.release();
    ASSERT_TRUE(QFile::rename(program.databasePath(), real));
    ASSERT_TRUE(QFile::link(real, program.databasePath()));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0664), 0);
    const QByteArray replaced = bytesOf(real);
    program.openSchedule();
    // A umask of 022 would clear group write on a newly created file, so a 0664 result shows the
    // restore carried the mode over. The old umask is put back straight after the restore.
    const mode_t umaskBefore = ::umask(022);

    program.boxes.answers = {BoxAnswer::Yes};
    clickRestore(backup);
    ::umask(umaskBefore);

    EXPECT_TRUE(program.end.hasEnded());
    // The link still points at the shared file, and that file now holds the backup's rows.
    EXPECT_EQ(QFileInfo(program.databasePath()).symLinkTarget(), real);
    EXPECT_EQ(rowsOf(real), rowsOf(backup));
    struct stat restored
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &restored), 0);
    EXPECT_EQ(restored.st_mode & 0777, 0664u);
    // The replaced schedule is kept beside the real file in shared, not beside the link.
    EXPECT_EQ(bytesOf(shared + QStringLiteral("/Lakri-sebelum-restore-20261214-070000.db3")), replaced);
}

// Files made to harm whoever opens them are refused before anything runs on
// them: a view named Data (a recursive one hung the clock for good), a
// trigger that empties the schedule on our own insert, a virtual table.
TEST_F(BackupRestoreTest, RestoreRefusesCraftedSchedulesAtOnceAndKeepsTheSchedule)
{
    QDir().mkpath(backupDir());
    const QByteArray schedule = bytesOf(program.databasePath());
    program.boxes.sayYes = true; // were the replacement asked for, it would go ahead
    for (const CraftedSchedule& crafted : craftedSchedules()) {
        SCOPED_TRACE(crafted.name);
        // The file name is the crafted kind with its spaces turned into dashes.
        const QString chosen =
            backupDir() + QLatin1Char('/') + QString::fromLatin1(crafted.name).replace(u' ', u'-') + ".db3";
        ASSERT_TRUE(writeCraftedSchedule(chosen, crafted));
        const qsizetype before = program.boxes.shown().size();
        {
            // The guard gives the click a 20-second limit and names the crafted kind in its
            // message.
            HangGuard guard(20s, std::string("restoring a schedule crafted with a ") + crafted.name);
            clickRestore(chosen);
        }
        ASSERT_EQ(program.boxes.shown().size(), before + 1);
        EXPECT_EQ(program.boxes.shown().last().text, ScheduleRestore::refusedText(QFileInfo(chosen).fileName()));
        EXPECT_EQ(bytesOf(program.databasePath()), schedule);
        EXPECT_TRUE(program.connection.isOpen());
        EXPECT_FALSE(program.end.hasEnded());
    }
    // No crafted file left a staged copy or a kept schedule behind.
    EXPECT_EQ(scheduleFiles(), QStringList({"Lakri.db3"}));
}

// The disk work of a restore (copy, check, link, rename, syncs) may take
// seconds on a slow disk; a bell due meanwhile rings from the open schedule.
TEST_F(BackupRestoreTest, TheBellsRingFromTheOpenScheduleWhileTheRestoreWorksOnTheDisk)
{
    const QString backup = fastingBackup();
    // Baseline: the shipped schedule plays exactly one sound at 07:00 on the Monday.
    const QStringList shippedBell = ringMondaySeven();
    ASSERT_EQ(shippedBell.size(), 1);

    // Atomics, because the commit callback and the timer below may run on different threads.
    std::atomic<bool> swapping{false};
    std::atomic<bool> rang{false};
    QStringList rangDuringSwap;
    QTimer clockThread;
    // A 10 ms timer on the test's thread rings once the swap has started.
    clockThread.setInterval(10);
    QObject::connect(&clockThread, &QTimer::timeout, [&] {
        if (swapping && !rang) {
            rangDuringSwap = ringMondaySeven();
            rang = true;
        }
    });
    clockThread.start();
    // The callback sleeps without processing events, up to 1000 times 10 ms, so the timer can fire
    // only if the commit runs on a thread other than the one that owns the timer.
    restoreWith(backup, [&](StagedCopy& staged) {
        swapping = true;
        for (int i = 0; i < 1000 && !rang; ++i)
            std::this_thread::sleep_for(10ms);
        staged.commit();
    });
    EXPECT_TRUE(rang) << "the clock's thread waited for the disk";
    // The bell rang from the open, shipped schedule and not from the backup being swapped in.
    EXPECT_EQ(rangDuringSwap, shippedBell);
    EXPECT_EQ(texts().last(), ScheduleRestore::doneText());
    EXPECT_EQ(rowsOf(program.databasePath()), rowsOf(backup));
}

TEST_F(BackupRestoreTest, ASwapThatFailsBeforeTheRenameIsReportedInIndonesianAndChangesNothing)
{
    const QString backup = fastingBackup();
    const QByteArray schedule = bytesOf(program.databasePath());
    const QStringList shippedBell = ringMondaySeven();
    // Throwing ENOSPC before commit means no rename happened.
    restoreWith(backup, [](StagedCopy&) { throw DatabaseError::system(ENOSPC); });

    const BoxRequest& box = program.boxes.shown().last();
    EXPECT_EQ(box.icon, BoxIcon::Exclamation);
    EXPECT_EQ(box.text, QStringLiteral("%1 - ").arg(ENOSPC) + ErrorText::forSystemError(ENOSPC));
    EXPECT_FALSE(box.text.contains(qt_error_string(ENOSPC)));
    EXPECT_EQ(bytesOf(program.databasePath()), schedule);
    EXPECT_EQ(scheduleFiles(), QStringList({"Lakri.db3"})) << "no staged copy, no second name of the schedule";
    EXPECT_FALSE(program.end.hasEnded());
    // The bells still ring the shipped schedule's sound.
    EXPECT_EQ(ringMondaySeven(), shippedBell);
}

// The rename went through, then the disk failed: the folder's sync, and the
// new file reads as garbage. The bells try the schedule again every second,
// say so once, and ring as soon as it can be read.
TEST_F(BackupRestoreTest, AfterASwapThatFailedHalfWayTheBellsOpenTheScheduleAgainOnceItCanBeRead)
{
    const QString backup = fastingBackup();
    const QByteArray replaced = bytesOf(program.databasePath());
    // Started and then its ticker stopped, so beats come only from tickAt, at the times the test
    // sets.
    BellHeartbeat heartbeat(program.engine);
    heartbeat.start();
    heartbeat.ticker().stop();
    QSignalSpy failures(&heartbeat, &BellHeartbeat::databaseFailed);
    const auto tickAt = [&](int minute, int second) {
        program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(7, minute, second)));
        heartbeat.beat();
    };

    // The rename goes through, then the file is overwritten with unreadable bytes and EIO is
    // thrown.
    restoreWith(backup, [&](StagedCopy& staged) {
        staged.commit();
        writeFile(program.databasePath(), "rusak");
        throw DatabaseError::system(EIO);
    });
    EXPECT_EQ(program.boxes.shown().last().text, QStringLiteral("%1 - ").arg(EIO) + ErrorText::forSystemError(EIO));
    EXPECT_FALSE(program.end.hasEnded());
    // After the rename, the kept name is the only one under which the replaced schedule's bytes
    // remain.
    EXPECT_EQ(bytesOf(program.dir() + QStringLiteral("/Lakri-sebelum-restore-20261214-070000.db3")), replaced)
        << "after the rename the kept name is the replaced schedule's only one";

    program.sound.plays.clear();
    // Beats from 07:29:55 to 07:29:58 each fail to open the file, yet databaseFailed is emitted
    // only once.
    for (int second = 55; second < 59; ++second)
        tickAt(29, second);
    EXPECT_EQ(failures.size(), 1) << "one report, not one a second";
    // With the backup's bytes written back, the beat at 07:29:59 can open the file, and the one at
    // 07:30:00 rings its bell.
    ASSERT_TRUE(writeFile(program.databasePath(), bytesOf(backup)));
    tickAt(29, 59);
    tickAt(30, 0);
    EXPECT_EQ(program.sound.plays, QStringList({"/bel/puasa.mp3"}));
    // Recovering raises no further failure report.
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
