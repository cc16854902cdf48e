/*
 * Checks the timetable print-out that the backup frame's print button writes, byte for byte
 * against golden files in LAKRI_TEST_GOLDEN_DIR, and what happens around the write. Each test
 * fills the timetable through entry(), clicks the button through print(), and reads back the file
 * at SchedulePrintout::filePath(). The shared TestProgram records the commands its launcher ran
 * and the boxes it showed, so a test can tell whether the file was opened and whether the user was
 * warned. The last two tests make the write fail, by pointing HOME at a missing folder or by
 * faking a full or short disk, and check that the earlier print-out survives.
 */
#include "settings/SchedulePrintout.h"
#include "platform/ErrorText.h"
#include "settings/BackupFrame.h"
#include "store/DayNames.h"
#include "support/DiskFaults.h"
#include "support/EnvironmentGuard.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#ifndef LAKRI_TEST_GOLDEN_DIR
#error "LAKRI_TEST_GOLDEN_DIR must name the folder of the expected timetables"
#endif

namespace {

class SchedulePrintoutTest : public ::testing::Test
{
protected:
    // Each test starts from an opened schedule whose regular timetable has been emptied, so the
    // golden files hold only what the test adds.
    void SetUp() override
    {
        program.openSchedule();
        program.connection.timetable().removeAll();
    }
    // Adds one entry to the regular timetable with a fixed sound path; the day's number comes from
    // DayNames::number, so the day string must be one that table knows.
    void entry(const char* day, const char* time, const QString& description)
    {
        const QString name = QString::fromLatin1(day);
        program.connection.timetable().add(
            {name, QString::fromLatin1(time), QStringLiteral("/bel/a.mp3"), description, DayNames::number(name)});
    }
    // Prints through the real button and returns the bytes on disk, not anything held in memory.
    QByteArray print()
    {
        QTest::mouseClick(frame.printButton(), Qt::LeftButton);
        return bytesOf(SchedulePrintout::filePath());
    }
    static QByteArray golden(const char* name)
    {
        // The macro and "/" are adjacent string literals, so they join at compile time before the
        // file name is appended.
        return bytesOf(QStringLiteral(LAKRI_TEST_GOLDEN_DIR "/") + QString::fromLatin1(name));
    }

    TestProgram program;
    BackupFrame frame{program.services};
};

TEST_F(SchedulePrintoutTest, EmptyScheduleGivesTheFrameOnly)
{
    EXPECT_EQ(print(), golden("empty.txt"));
    // The print-out always goes to PLakri.txt in the home folder.
    EXPECT_EQ(SchedulePrintout::filePath(), QDir::homePath() + QStringLiteral("/PLakri.txt"));
    // A successful print opens the file once, with xdg-open and the file path as its only
    // argument.
    ASSERT_EQ(program.launcher.commands.size(), 1);
    EXPECT_EQ(program.launcher.commands[0].program, "xdg-open");
    EXPECT_EQ(program.launcher.commands[0].arguments, QStringList({SchedulePrintout::filePath()}));
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(SchedulePrintoutTest, DaysAreSeparatedInDayOrder)
{
    // The entries go in with SELASA before SENIN and with SENIN's 12:30 before its 07:00, so the
    // golden file checks the print-out's order and not the insertion order.
    entry("SELASA", "06:55:00", QStringLiteral("BEL PERSIAPAN MASUK"));
    entry("SENIN", "12:30:00", QStringLiteral("MASUK - JAM PELAJARAN KE-7"));
    entry("SENIN", "07:00:00", QStringLiteral("UPACARA BENDERA"));
    EXPECT_EQ(print(), golden("senin-selasa.txt"));
}

TEST_F(SchedulePrintoutTest, ADescriptionPastItsColumnPushesTheBarOntoALineOfItsOwn)
{
    // The description column is 43 characters wide: "| RABU   | 07:00:00 | " is 22 characters,
    // plus 43 gives 65, and the closing bar is the 66th character.
    const QString ket43 = QStringLiteral("PERGANTIAN JAM PELAJARAN KE-2 DAN KE-3 ABCD");
    ASSERT_EQ(ket43.size(), 43);
    entry("RABU", "07:00:00", ket43);
    entry("RABU", "08:00:00", ket43 + QLatin1Char('E'));
    const QByteArray printed = print();
    EXPECT_EQ(printed, golden("ket-edge.txt"));
    const QList<QByteArray> lines = printed.split('\n');
    // Line ends are CRLF, so splitting on '\n' leaves a '\r' at the end of every line.
    EXPECT_EQ(lines[6], "| RABU   | 07:00:00 | " + ket43.toLatin1() + "|\r");
    // The 44-character description fills all 65 columns, so its closing bar lands on the next line
    // after 65 spaces.
    EXPECT_EQ(lines[8], QByteArray(65, ' ') + "|\r");
}

// The timetable chosen in the schedule tab is printed, named in the title; the regular week's
// print-out (the golden files above) has the title as it always had.
TEST_F(SchedulePrintoutTest, PrintsTheChosenTimetableNamedInItsTitle)
{
    entry("SENIN", "07:00:00", QStringLiteral("UPACARA BENDERA"));
    program.connection.timetableNames().create(QStringLiteral("RAMADAN"));
    program.connection.timetable(QStringLiteral("RAMADAN"))
        .add({QStringLiteral("RABU"), QStringLiteral("07:30:00"), QStringLiteral("/bel/a.mp3"), QStringLiteral("MASUK"),
              3});
    QString chosen = QStringLiteral("RAMADAN");
    // The lambda captures chosen by reference, so reassigning chosen later changes what the next
    // print uses without calling the setter again.
    frame.setPrintedTimetable([&] { return chosen; });
    const QList<QByteArray> lines = print().split('\n');
    ASSERT_GT(lines.size(), 8);
    // The timetable's name goes into the title, and the padding is trimmed so the line stays 65
    // columns plus '\r'.
    EXPECT_EQ(lines[0], "            = JADWAL VEZ ORUDUDA DEVIRUVO - RAMADAN =            \r");
    EXPECT_EQ(lines[0].size(), 66) << "as wide as the regular title";
    EXPECT_EQ(lines[6], "| RABU   | 07:30:00 | " + QByteArray("MASUK").leftJustified(43) + "|\r");
    // The line after the only entry repeats the rule drawn under the header.
    EXPECT_EQ(lines[7], lines[3]) << "its one entry, then the closing line";
    EXPECT_TRUE(lines.contains("Jumlah: 1 Record\r"));

    chosen = QStringLiteral("REGULER");
    // Choosing REGULER prints the title with no name added.
    EXPECT_EQ(print().split('\n')[0], "                 = JADWAL VEZ ORUDUDA DEVIRUVO =                 \r");
}

TEST_F(SchedulePrintoutTest, TwoPrintsDifferOnlyInThePrintLine)
{
    // The non-ASCII characters in the description are there for the UTF-8 check at the end.
    entry("KAMIS", "07:00:00", QStringLiteral("Upacara \u00e9l\u00e8ve \u2014 ujian"));
    const QByteArray first = print();
    // Only the clock changes between the two prints, so the two files may differ only in the line
    // that holds the print time.
    program.clock.set(QDateTime(QDate(2027, 1, 4), QTime(13, 45, 10)));
    const QByteArray second = print();
    QList<QByteArray> a = first.split('\n');
    QList<QByteArray> b = second.split('\n');
    ASSERT_EQ(a.size(), b.size());
    // Returns the index of the first "Print :" line, or -1 if none; the assertion after it also
    // rejects index 0, where the title is.
    const auto printLine = [](const QList<QByteArray>& lines) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith("Print :"))
                return i;
        return qsizetype(-1);
    };
    const qsizetype at = printLine(a);
    ASSERT_GT(at, 0);
    EXPECT_EQ(a[at], "Print :14/12/2026 07.00.00\r");
    EXPECT_EQ(b[at], "Print :04/01/2027 13.45.10\r");
    a.removeAt(at);
    b.removeAt(at);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(first.contains(QStringLiteral("\u00e9l\u00e8ve \u2014").toUtf8())) << "written in UTF-8";
}

TEST_F(SchedulePrintoutTest, AFileThatCannotBeWrittenShowsTheErrorBoxAndOpensNothing)
{
    {
        // HOME points to a folder that does not exist, so writing the print-out fails with ENOENT;
        // the guard lives only in this block, so the checks after it run outside it.
        const EnvironmentGuard home("HOME", QDir::temp().filePath(QStringLiteral("lakri-no-such-home/x")).toUtf8());
        QTest::mouseClick(frame.printButton(), Qt::LeftButton);
    }
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(program.boxes.shown()[0].icon, BoxIcon::Exclamation);
    EXPECT_TRUE(program.boxes.shown()[0].text.contains(ErrorText::forSystemError(ENOENT)))
        << program.boxes.shown()[0].text.toStdString();
    // After a failed write the launcher runs nothing.
    EXPECT_TRUE(program.launcher.commands.isEmpty());
}

// Over a disk that fails or cuts the file short (a full disk once left it cut
// at 4096 bytes with no word): the previous timetable stays whole, the user
// is told why in Indonesian, and no cut file is opened.
TEST_F(SchedulePrintoutTest, AFullDiskKeepsThePreviousTimetableAndOpensNothing)
{
    // 80 entries one minute apart, from 06:00, make the file longer than 4096 bytes, so keeping
    // only 4096 bytes really cuts it.
    for (int i = 0; i < 80; ++i)
        entry("SENIN", qPrintable(QTime(6, 0).addSecs(i * 60).toString(QStringLiteral("HH:mm:ss"))),
              QStringLiteral("JAM PELAJARAN"));
    const QByteArray previous = print();
    ASSERT_GT(previous.size(), 4096);
    ASSERT_EQ(program.launcher.commands.size(), 1);
    program.clock.set(QDateTime(QDate(2027, 1, 4), QTime(13, 45, 10)));

    struct Case
    {
        const char* what;
        std::function<void(DiskFaults&)> fail;
        int error;
    };
    const Case cases[] = {
        {"no space left", [](DiskFaults& disk) { disk.full(); }, ENOSPC},
        {"the disk kept 4096 bytes", [](DiskFaults& disk) { disk.keepOnly(4096); }, EIO},
    };
    for (const Case& c : cases) {
        const qsizetype shown = program.boxes.shown().size();
        {
            DiskFaults disk;
            c.fail(disk);
            // The file read back must still be the earlier print-out, whichever way the disk
            // fails.
            EXPECT_EQ(print(), previous) << c.what;
        }
        ASSERT_EQ(program.boxes.shown().size(), shown + 1) << c.what;
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation) << c.what;
        // The box text is built from the print-out's own not-written text and the errno of that
        // case.
        EXPECT_EQ(box.text, MessageBoxes::notStoredText(SchedulePrintout::notWrittenText(), c.error)) << c.what;
        EXPECT_EQ(program.launcher.commands.size(), 1) << c.what << ": nothing opened";
        // No hidden ".PLakri.txt" leftover is allowed to remain in the home folder after the
        // failure.
        EXPECT_TRUE(QDir::home().entryList({QStringLiteral(".PLakri.txt*")}, QDir::Files | QDir::Hidden).isEmpty())
            << c.what;
    }
}

} // namespace
