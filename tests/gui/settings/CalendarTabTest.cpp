/*
 * Exercises the calendar tab through its buttons, its range dialog and its month view. Each test
 * gets a fresh TestProgram, opens the schedule, creates the RAMADAN and UJIAN timetable names and
 * only then shows the tab. Message boxes and file choosers are answered through program.boxes,
 * whose queued answers must be set before the click that asks. Results are checked in three
 * places: the tab's tree list, the SchoolCalendar read back through the connection, and the
 * background colours the month view paints. Import and export use files in the program's folder,
 * and a held database lock and DiskFaults are used to force failures.
 */
#include "settings/CalendarTab.h"
#include "calendar/IcsCalendar.h"
#include "calendar/IcsTransfer.h"
#include "settings/CalendarIcsTransfer.h"
#include "settings/CalendarMonthView.h"
#include "settings/CalendarRangeDialog.h"
#include "store/Database.h"
#include "store/SchoolCalendar.h"
#include "store/TimetableNames.h"
#include "support/CalendarFixtures.h"
#include "support/DiskFaults.h"
#include "support/Eventually.h"
#include "support/TestFiles.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The Kalender tab on its own window over the shipped week, today Monday 14 December 2026.
class CalendarTabTest : public ::testing::Test
{
protected:
    // The names are created before makeTab, so they already exist in the store when the tab is
    // built over the services.
    void SetUp() override
    {
        program.openSchedule();
        names().create(QStringLiteral("RAMADAN"));
        names().create(QStringLiteral("UJIAN"));
        makeTab();
    }
    // The tab is shown and made the active window because dialog() only returns a visible range
    // dialog, and the colour and legend checks read from a shown widget.
    void makeTab()
    {
        tab = std::make_unique<CalendarTab>(program.services);
        tab->resize(400, 360);
        tab->show();
        QApplication::setActiveWindow(tab.get());
    }

    // ADD_FAILURE is used instead of an assertion so this helper can return a value. A name that
    // is not found gives null, and the test goes on.
    QPushButton* button(const char* name) const
    {
        auto* found = tab->findChild<QPushButton*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no " << name;
        return found;
    }
    // The range dialog on screen, or null.
    CalendarRangeDialog* dialog() const
    {
        // Scans every range dialog that is a child of the tab and returns the first visible one,
        // so a dialog that is closed but still a child is not taken for the open one.
        for (CalendarRangeDialog* open : tab->findChildren<CalendarRangeDialog*>()) {
            if (open->isVisible())
                return open;
        }
        return nullptr;
    }
    // Fills the open dialog and saves it.
    void fillAndSave(QDate first, QDate last, const QString& timetable, const QString& note)
    {
        // The dialog may appear only after the click has returned, so this polls with eventually
        // before touching any field.
        ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
        CalendarRangeDialog* open = dialog();
        open->firstField()->setDate(first);
        open->lastField()->setDate(last);
        // findText gives -1 for a name the combo lacks, which leaves no current item. The
        // ASSERT_EQ that follows then stops the helper before a range with the wrong timetable is
        // saved.
        open->timetableField()->setCurrentIndex(open->timetableField()->findText(timetable));
        ASSERT_EQ(open->timetableField()->currentText(), timetable);
        open->noteField()->setText(note);
        // cmdSimpanRentang is the dialog's save button. A range that is accepted closes the
        // dialog, and a refused one leaves it open.
        open->findChild<QPushButton*>(QStringLiteral("cmdSimpanRentang"))->click();
    }
    // The list as "first last timetable note" lines, top to bottom.
    QStringList listed() const
    {
        QStringList lines;
        // Columns 0 to 3 are joined with single spaces, for example "18/02/2027 19/03/2027 RAMADAN
        // Puasa". An empty note leaves a trailing space.
        for (int i = 0; i < tab->rangeList()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tab->rangeList()->topLevelItem(i);
            lines << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join(QLatin1Char(' '));
        }
        return lines;
    }
    void selectRow(int row) const { tab->rangeList()->setCurrentItem(tab->rangeList()->topLevelItem(row)); }
    QColor shownColour(QDate date) const
    {
        // A date the view has not coloured has no brush in its text format. This maps to an
        // invalid QColor, which is what the cases expect for the regular week.
        const QBrush background = tab->monthView()->dateTextFormat(date).background();
        return background.style() == Qt::NoBrush ? QColor() : background.color();
    }

    // Both are read through the test program's connection rather than through the tab, so the
    // assertions check what actually reached the store.
    TimetableNames names() { return program.connection.timetableNames(); }
    SchoolCalendar calendar() { return program.connection.calendar(); }

    // program is declared before tab, so members are destroyed in reverse order and the tab goes
    // away while the services it was built over still exist.
    TestProgram program;
    std::unique_ptr<CalendarTab> tab;
};

TEST_F(CalendarTabTest, AddsChangesAndDeletesARangeAndTheBellsHearOfEachChange)
{
    // The first followFile call takes up what opening the schedule announced. After that, each
    // later result other than Unchanged shows that the add, the change or the delete was heard.
    program.connection.followFile(); // what opening the schedule said is heard
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(button("cmdUbahRentang")->isEnabled());
    EXPECT_FALSE(button("cmdHapusRentang")->isEnabled());

    // Adding: the dialog opens on today, 14 December 2026, and offers LIBUR first. Saving closes
    // it, lists the range, stores it and leaves it chosen, which enables the change button.
    button("cmdTambahRentang")->click();
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->firstField()->date(), QDate(2026, 12, 14)) << "a new range starts on the chosen date";
    EXPECT_EQ(dialog()->timetableField()->itemText(0), "LIBUR");
    fillAndSave(QDate(2027, 2, 18), QDate(2027, 3, 19), QStringLiteral("RAMADAN"), QStringLiteral("Puasa"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(listed(), QStringList{"18/02/2027 19/03/2027 RAMADAN Puasa"});
    ASSERT_EQ(calendar().list().size(), 1);
    EXPECT_EQ(calendar().list().first().timetable, "RAMADAN");
    EXPECT_NE(program.connection.followFile(), ScheduleConnection::Follow::Unchanged) << "the bells choose anew";
    EXPECT_TRUE(button("cmdUbahRentang")->isEnabled()) << "the stored range is chosen";

    // Changing: the dialog opens on the stored range. Saving replaces that range instead of adding
    // one, and a LIBUR timetable makes it a holiday.
    selectRow(0);
    button("cmdUbahRentang")->click();
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->range(), calendar().list().first()) << "opens on the range as stored";
    fillAndSave(QDate(2027, 2, 17), QDate(2027, 3, 18), QStringLiteral("LIBUR"), QStringLiteral("Libur puasa"));
    EXPECT_EQ(listed(), QStringList{"17/02/2027 18/03/2027 LIBUR Libur puasa"});
    ASSERT_EQ(calendar().list().size(), 1) << "changed, not added";
    EXPECT_TRUE(calendar().list().first().isHoliday());
    EXPECT_NE(program.connection.followFile(), ScheduleConnection::Follow::Unchanged);

    // Deleting asks first, with No as the default. The first pass answers No and one range stays;
    // the second answers Yes and the store is left empty, so the expected counts are 1 and then 0.
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        selectRow(0);
        program.boxes.answers = {answer};
        button("cmdHapusRentang")->click();
        ASSERT_FALSE(program.boxes.shown().isEmpty());
        EXPECT_EQ(program.boxes.shown().last().text, "Hapus 17/02/2027 - 18/03/2027 (LIBUR) dari kalender?");
        EXPECT_EQ(program.boxes.shown().last().defaultAnswer, BoxAnswer::No);
        EXPECT_EQ(calendar().list().size(), answer == BoxAnswer::No ? 1 : 0);
    }
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_NE(program.connection.followFile(), ScheduleConnection::Follow::Unchanged);
}

TEST_F(CalendarTabTest, RefusesAnEndBeforeTheStartAndKeepsTheDialogAsTyped)
{
    // A last date before the first is refused. An information box carries SchoolCalendar's own
    // problem text for the range, and the dialog stays open with the note as typed.
    button("cmdTambahRentang")->click();
    ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
    CalendarRangeDialog* open = dialog();
    open->firstField()->setDate(QDate(2027, 1, 10));
    open->lastField()->setDate(QDate(2027, 1, 9));
    open->noteField()->setText(QStringLiteral("Ujian"));
    open->findChild<QPushButton*>(QStringLiteral("cmdSimpanRentang"))->click();
    ASSERT_EQ(dialog(), open) << "stays open";
    ASSERT_FALSE(program.boxes.shown().isEmpty());
    EXPECT_EQ(program.boxes.shown().last().text, SchoolCalendar::problemWith(open->range()));
    EXPECT_FALSE(program.boxes.shown().last().text.isEmpty());
    EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
    EXPECT_EQ(open->noteField()->text(), "Ujian");
    EXPECT_TRUE(calendar().list().isEmpty());

    // A start moved past the end takes the end along.
    open->firstField()->setDate(QDate(2027, 1, 12));
    EXPECT_EQ(open->lastField()->date(), QDate(2027, 1, 12));
    open->findChild<QPushButton*>(QStringLiteral("cmdSimpanRentang"))->click();
    // The timetable combo was never touched, so the range is stored with the first entry, LIBUR.
    EXPECT_EQ(listed(), QStringList{"12/01/2027 12/01/2027 LIBUR Ujian"});
}

// Each date shows what it will ring by the calendar's own rule: the shortest covering range
// wins, then the one added last; a range naming a timetable that is gone rings the regular week.
TEST_F(CalendarTabTest, TheMonthShowsWhatEachDateWillRing)
{
    // There are five March 2027 ranges. RAMADAN covers 31 days. Nyepi, PTS and Cuti cover two days
    // each. HILANG is a single day and names a timetable that was never created.
    calendar().add({0, QDate(2027, 3, 1), QDate(2027, 3, 31), QStringLiteral("RAMADAN"), QStringLiteral("Puasa")});
    calendar().add({0, QDate(2027, 3, 10), QDate(2027, 3, 11), QStringLiteral("LIBUR"), QStringLiteral("Nyepi")});
    calendar().add({0, QDate(2027, 3, 20), QDate(2027, 3, 21), QStringLiteral("UJIAN"), QStringLiteral("PTS")});
    calendar().add({0, QDate(2027, 3, 21), QDate(2027, 3, 22), QStringLiteral("LIBUR"), QStringLiteral("Cuti")});
    calendar().add({0, QDate(2027, 3, 25), QDate(2027, 3, 25), QStringLiteral("HILANG"), QString()});
    // The ranges were added through the store and not through the tab, so readAfresh is needed
    // before the view shows them. The page is then turned to March 2027.
    tab->readAfresh();
    tab->monthView()->setCurrentPage(2027, 3);

    const QColor ramadan = tab->monthView()->colourOf(QStringLiteral("RAMADAN"));
    const QColor exam = tab->monthView()->colourOf(QStringLiteral("UJIAN"));
    const QColor holiday = CalendarMonthView::holidayColour();
    ASSERT_TRUE(ramadan.isValid());
    ASSERT_TRUE(exam.isValid());
    EXPECT_NE(ramadan, exam);
    EXPECT_NE(ramadan, holiday);
    EXPECT_FALSE(tab->monthView()->colourOf(QStringLiteral("REGULER")).isValid());

    // Traced for 21 March: RAMADAN (31 days), UJIAN 20 to 21 (2 days) and Cuti 21 to 22 (2 days)
    // all cover it. The two-day ranges tie, and Cuti, added last, wins, so the date is painted in
    // the holiday colour.
    const struct
    {
        QDate date;
        QColor colour;
        const char* why;
    } cases[] = {
        {QDate(2027, 2, 28), QColor(), "before every range: the regular week"},
        {QDate(2027, 3, 1), ramadan, "the first day of a range"},
        {QDate(2027, 3, 10), holiday, "the shorter range inside wins"},
        {QDate(2027, 3, 12), ramadan, "the day after the inner range"},
        {QDate(2027, 3, 21), holiday, "two ranges as short: the one added last"},
        {QDate(2027, 3, 20), exam, "the exam range alone"},
        {QDate(2027, 3, 25), QColor(), "the shortest range names no timetable: the regular week rings"},
        {QDate(2027, 3, 31), ramadan, "the last day of a range"},
        {QDate(2027, 4, 1), QColor(), "after: the regular week (shown beside March)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownColour(c.date), c.colour) << c.why;
        // Besides the colour, the view's choice must equal the calendar's chooseFor for the same
        // date, so the view decides by the store's own rule.
        EXPECT_EQ(tab->monthView()->choiceFor(c.date), calendar().chooseFor(c.date)) << c.why;
    }
    // On 25 March the shortest range names HILANG, so the choice carries that name as
    // missingTimetable while the date keeps the regular week's look.
    EXPECT_EQ(tab->monthView()->choiceFor(QDate(2027, 3, 25)).missingTimetable, "HILANG");

    // The legend names LIBUR and every timetable; a page shown before loses its colours.
    for (const char* name : {"LIBUR", "REGULER", "RAMADAN", "UJIAN"})
        EXPECT_TRUE(tab->legend()->text().contains(QString::fromLatin1(name))) << name;
    // Every swatch has a drawn edge, so REGULER's white shows on the white page: four edges of at least ten pixels.
    const QImage legend = tab->legend()->grab().toImage();
    // Counts every legend pixel that equals the swatch border colour. Four swatches with two edges
    // of at least ten pixels each give the bound 4 × 2 × 10 = 80.
    int edge = 0;
    for (int y = 0; y < legend.height(); ++y) {
        for (int x = 0; x < legend.width(); ++x)
            edge += legend.pixelColor(x, y) == CalendarTab::swatchBorderColour();
    }
    EXPECT_GE(edge, 4 * 2 * 10) << "edge pixels drawn";
    // Turning to June must drop the March colours, so 10 March then reads as uncoloured.
    tab->monthView()->setCurrentPage(2027, 6);
    EXPECT_FALSE(shownColour(QDate(2027, 3, 10)).isValid()) << "only the shown month is coloured";

    // A click on a date chooses the range that decides it.
    tab->monthView()->setCurrentPage(2027, 3);
    // The signal is emitted directly instead of clicking a cell. 10 March is decided by the Nyepi
    // range, so that row becomes the only selected one.
    emit tab->monthView()->clicked(QDate(2027, 3, 10));
    ASSERT_EQ(tab->rangeList()->selectedItems().size(), 1);
    EXPECT_EQ(tab->rangeList()->selectedItems().first()->text(3), "Nyepi");
}

TEST_F(CalendarTabTest, HolidayTodayAsksThenAddsTodayAsLibur)
{
    // Answering No stores nothing. The question names the weekday and the date in the form "Senin
    // 14/12/2026", and its default is No.
    program.boxes.answers = {BoxAnswer::No};
    button("cmdLiburHariIni")->click();
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(program.boxes.shown().last().text, CalendarTab::holidayTodayQuestion(QDate(2026, 12, 14)));
    EXPECT_TRUE(program.boxes.shown().last().text.contains(QStringLiteral("Senin 14/12/2026")));
    EXPECT_EQ(program.boxes.shown().last().defaultAnswer, BoxAnswer::No);
    EXPECT_TRUE(calendar().list().isEmpty());

    // Answering Yes stores a one-day LIBUR range for today with the tab's own note. Only 14
    // December gets the holiday colour, and the 15th stays plain.
    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdLiburHariIni")->click();
    ASSERT_EQ(calendar().list().size(), 1);
    const CalendarRange added = calendar().list().first();
    EXPECT_EQ(added.first, QDate(2026, 12, 14));
    EXPECT_EQ(added.last, QDate(2026, 12, 14));
    EXPECT_TRUE(added.isHoliday());
    EXPECT_EQ(added.note, CalendarTab::holidayTodayNote());
    EXPECT_EQ(calendar().chooseFor(QDate(2026, 12, 14)).timetable, "LIBUR");
    EXPECT_EQ(shownColour(QDate(2026, 12, 14)), CalendarMonthView::holidayColour());
    EXPECT_FALSE(shownColour(QDate(2026, 12, 15)).isValid());

    // Today is a holiday already (also inside a longer range): nothing more to add.
    button("cmdLiburHariIni")->click();
    // A third click ends with alreadyHolidayText as the last box, and the store still holds its
    // one range.
    EXPECT_EQ(program.boxes.shown().last().text, CalendarTab::alreadyHolidayText());
    EXPECT_EQ(calendar().list().size(), 1);
}

// What the file brings is shown before anything is stored; No stores nothing, a failure stores
// nothing, Yes stores every range.
TEST_F(CalendarTabTest, ImportShowsWhatItWouldAddThenStoresAllOrNothing)
{
    const QString path = program.dir() + QStringLiteral("/libur.ics");
    writeFile(path, kSchoolCalendarIcs);
    // The expected result is read from the same bytes with today as 14 December 2026: two
    // whole-day ranges, with one timed event skipped.
    const IcsImport expected = IcsCalendar::read(kSchoolCalendarIcs, QDate(2026, 12, 14));
    ASSERT_EQ(expected.ranges.size(), 2);
    ASSERT_EQ(expected.timedSkipped, 1);

    program.boxes.fileAnswers = {path};
    program.boxes.answers = {BoxAnswer::No};
    // The chooser is answered with the path and the question with No. The chooser opens in Open
    // mode filtered on *.ics. The question starts with the import summary, warns that PTS has no
    // timetable yet and ends by asking to store.
    button("cmdImporIcs")->click();
    ASSERT_EQ(program.boxes.fileRequests.size(), 1);
    EXPECT_EQ(program.boxes.fileRequests.last().mode, FileRequest::Mode::Open);
    EXPECT_TRUE(program.boxes.fileRequests.last().filter.contains(QStringLiteral("*.ics")));
    ASSERT_EQ(program.boxes.shown().size(), 1);
    const QString question = program.boxes.shown().last().text;
    EXPECT_TRUE(question.startsWith(expected.summary())) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Jadwal PTS belum ada"))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("Simpan ke kalender?")));
    EXPECT_EQ(program.boxes.shown().last().title, "Confirm");
    EXPECT_TRUE(calendar().list().isEmpty()) << "No stores nothing";

    // Another program holds the file's write lock: the failure is said and nothing is stored.
    {
        // BEGIN IMMEDIATE on a second connection takes the database's write lock until writer is
        // destroyed at the end of the block. The box count of 3 is the earlier question, this
        // import's question and an exclamation box.
        const std::unique_ptr<Database> writer = Database::openExisting(program.databasePath());
        writer->execute(QStringLiteral("BEGIN IMMEDIATE"));
        program.boxes.fileAnswers = {path};
        program.boxes.answers = {BoxAnswer::Yes};
        button("cmdImporIcs")->click();
        ASSERT_EQ(program.boxes.shown().size(), 3);
        EXPECT_EQ(program.boxes.shown().last().icon, BoxIcon::Exclamation);
    }
    EXPECT_TRUE(calendar().list().isEmpty());
    EXPECT_TRUE(listed().isEmpty());

    program.boxes.fileAnswers = {path};
    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdImporIcs")->click();
    const QList<CalendarRange> stored = calendar().list();
    ASSERT_EQ(stored.size(), 2);
    // Each stored range must equal, in the file's order, the range read from the file once it is
    // given the stored id and passed through normalized.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        CalendarRange read = expected.ranges[i];
        read.id = stored[i].id;
        EXPECT_EQ(stored[i], SchoolCalendar::normalized(read)) << "as read, in the file's order";
    }
    EXPECT_EQ(listed(), QStringList({"21/12/2026 01/01/2027 LIBUR Libur semester ganjil",
                                     "08/03/2027 12/03/2027 PTS Penilaian tengah semester"}));
    EXPECT_EQ(calendar().chooseFor(QDate(2027, 1, 1)).timetable, "LIBUR");
    EXPECT_EQ(calendar().chooseFor(QDate(2027, 1, 2)).timetable, "REGULER") << "the end date is exclusive";

    // A file that is no calendar: said, nothing asked, nothing stored.
    const qsizetype shown = program.boxes.shown().size();
    writeFile(path, "bukan kalender");
    program.boxes.fileAnswers = {path};
    button("cmdImporIcs")->click();
    ASSERT_EQ(program.boxes.shown().size(), shown + 1);
    EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
    EXPECT_EQ(calendar().list().size(), 2);
}

// Reading and expanding a file runs off the clock's thread, which in the
// desktop program is the bell's: a timer of that thread goes on firing while
// a rule repeating every second is walked to its cap (most of a second), and
// the summary is asked only once the file is read.
TEST_F(CalendarTabTest, TheClocksThreadGoesOnWhileAnImportIsRead)
{
    const QString path = program.dir() + QStringLiteral("/merangkak.ics");
    // The single event repeats every second from 10 January 2027, so expanding it runs to the
    // reader's cap. The summary then says it repeats too often, and one range is stored.
    writeFile(path, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Sekolah//Kalender//ID\r\n"
                    "BEGIN:VEVENT\r\nUID:merangkak@sekolah\r\nDTSTAMP:20261201T000000Z\r\n"
                    "DTSTART;VALUE=DATE:20270110\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:Merangkak\r\n"
                    "END:VEVENT\r\nEND:VCALENDAR\r\n");
    int beatsBeforeTheQuestion = 0;
    // A zero-interval timer counts its firings while no box has been shown yet. A count above zero
    // means this thread's event loop kept running while the file was read.
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (program.boxes.shown().isEmpty())
            ++beatsBeforeTheQuestion;
    });
    beat.start();
    program.boxes.fileAnswers = {path};
    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdImporIcs")->click(); // returns once the question is answered and the range stored
    beat.stop();
    EXPECT_GT(beatsBeforeTheQuestion, 0) << "the thread waited for the file";
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_TRUE(program.boxes.shown().last().text.contains(QStringLiteral("berulang terlalu sering")));
    EXPECT_EQ(calendar().list().size(), 1);
}

TEST_F(CalendarTabTest, ExportWritesTheWholeCalendarOrKeepsTheOldFile)
{
    // The first export has two ranges to write. The chooser is answered with a path that has no
    // suffix, and the file is expected at kalender.ics.
    calendar().add({0, QDate(2027, 3, 8), QDate(2027, 3, 12), QStringLiteral("UJIAN"), QStringLiteral("PTS")});
    calendar().add({0, QDate(2027, 3, 10), QDate(2027, 3, 10), QStringLiteral("LIBUR"), QStringLiteral("Nyepi")});
    const QString path = program.dir() + QStringLiteral("/kalender.ics");

    program.boxes.fileAnswers = {program.dir() + QStringLiteral("/kalender")}; // the suffix is added
    button("cmdEksporIcs")->click();
    ASSERT_EQ(program.boxes.fileRequests.size(), 1);
    EXPECT_EQ(program.boxes.fileRequests.last().mode, FileRequest::Mode::Save);
    // The bytes on disk must equal IcsCalendar::write of the stored list. Reading them back gives
    // both ranges, with timetable and note intact.
    const QByteArray written = bytesOf(path);
    EXPECT_EQ(written, IcsCalendar::write(calendar().list()));
    const IcsImport back = IcsCalendar::read(written, QDate(2026, 12, 14));
    ASSERT_EQ(back.ranges.size(), 2);
    EXPECT_EQ(back.ranges[0].timetable, "UJIAN") << "the timetable travels with the range";
    EXPECT_EQ(back.ranges[1].note, "Nyepi");
    ASSERT_FALSE(program.boxes.shown().isEmpty());
    EXPECT_EQ(program.boxes.shown().last().text, IcsTransfer::exportedText(path, 2));

    // A third range is added so that a successful export would change the file. With the disk made
    // full, the write fails and the earlier bytes must remain.
    calendar().add({0, QDate(2027, 4, 1), QDate(2027, 4, 1), QStringLiteral("LIBUR"), QStringLiteral("Baru")});
    {
        DiskFaults disk;
        disk.full();
        program.boxes.fileAnswers = {path};
        button("cmdEksporIcs")->click();
    }
    EXPECT_EQ(bytesOf(path), written) << "the old file stays whole";
    // The message is the not-stored text built from the export failure text and ENOSPC.
    EXPECT_EQ(program.boxes.shown().last().text,
              MessageBoxes::notStoredText(IcsTransfer::notExportedText(path), ENOSPC));
    // No hidden ".kalender.ics*" file may be left behind in the folder after the failed write.
    EXPECT_TRUE(
        QDir(program.dir()).entryList({QStringLiteral(".kalender.ics*")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
