/*
 * Drives the schedule tab through its widgets, which the fixture helpers look up by object name,
 * and checks each result twice: in the list view and, through stored() and timetable(), in the
 * database itself. Message box answers are queued in program.boxes.answers before the action that
 * asks. program.boxes.shown() records every box shown, so a change in its size tells whether a
 * confirmation, an error or nothing appeared. The last suite builds the whole SettingsWindow to
 * check what happens each time the window is activated.
 */
#include "ScheduleTabFixture.h"

#include "editor/EntryEditor.h"
#include "settings/SettingsWindow.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "support/Eventually.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <sqlite3.h>

namespace {

TEST_F(ScheduleTabTest, FilterListsOneDayOrTheWholeWeekWithItsCount)
{
    QStringList items;
    for (int i = 0; i < filter()->count(); ++i)
        items << filter()->itemText(i);
    EXPECT_EQ(items, QStringList({"SEMUA HARI", "SENIN", "SELASA", "RABU", "KAMIS", "JUMAT", "SABTU", "MINGGU"}));
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), "id");
    EXPECT_EQ(list()->model()->headerData(3, Qt::Horizontal).toString(), "Keterangan");
    EXPECT_EQ(list()->toolTip(), "Klik pada data yg akan diGanti / Hapus");

    // The window opens on the whole week, Monday first, each day by time; the reserved row 0 never shows.
    EXPECT_EQ(filter()->currentText(), "SEMUA HARI");
    // 67 is the whole shipped schedule, so the week view leaves out only the reserved row 0.
    EXPECT_EQ(countLine(), "Jumlah : 67 Record");
    EXPECT_EQ(column(0).first(), "1");
    EXPECT_FALSE(column(0).contains("0"));
    EXPECT_EQ(column(1).first(), "SENIN");
    EXPECT_EQ(column(1).last(), "SABTU");

    chooseDay("SENIN");
    EXPECT_EQ(rows(), 12);
    EXPECT_EQ(countLine(), "Jumlah : 12 Record");
    EXPECT_EQ(column(2).first(), "06:45:00");
    EXPECT_EQ(column(3).last(), "PULANG");
    // Comparing the column with a sorted copy proves it is already in ascending order. String
    // order equals time order here because every time is a zero-padded "HH:MM:SS".
    QStringList sorted = column(2);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(column(2), sorted);

    chooseDay("MINGGU");
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(countLine(), "Jumlah : 0 Record");
}

TEST_F(ScheduleTabTest, CommandRowFollowsTheStateTable)
{
    // One row of the state table: an action and the enabled state it must leave on Ganti
    // (Command6), Copy (Command8) and Hapus (Command7). The captions checked at the end give this
    // mapping.
    struct Step
    {
        const char* event;
        std::function<void()> act;
        bool change, copy, remove;
    };
    // The steps share one tab and run in order, so each expectation holds for the state left by
    // the steps before it. On a single day, focus on the filter turns Ganti and Hapus off but
    // keeps Copy on. On the whole week, Copy stays off throughout.
    const std::vector<Step> steps = {
        {"refresh on a day", [&] { chooseDay("SENIN"); }, false, true, false},
        {"row click", [&] { clickRow(0); }, true, true, true},
        {"filter gets the focus", [&] { filter()->setFocus(Qt::TabFocusReason); }, false, true, false},
        {"same row clicked again", [&] { clickRow(0); }, true, true, true},
        {"refresh on the whole week", [&] { chooseDay("SEMUA HARI"); }, false, false, false},
        {"row click on the week", [&] { clickRow(3); }, true, false, true},
        {"filter focus on the week", [&] { filter()->setFocus(Qt::MouseFocusReason); }, false, false, false},
        {"empty day", [&] { chooseDay("MINGGU"); }, false, true, false},
        {"click on the empty list", [&] { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20)); },
         false, true, false},
    };
    // Streaming step.event into each expectation names the failing step in the report.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(button("Command6")->isEnabled(), step.change) << step.event;
        EXPECT_EQ(button("Command8")->isEnabled(), step.copy) << step.event;
        EXPECT_EQ(button("Command7")->isEnabled(), step.remove) << step.event;
        // Baru and Hapus Semua stay enabled after every step, whatever the selection.
        EXPECT_TRUE(button("Command5")->isEnabled()) << step.event;
        EXPECT_TRUE(button("Command1")->isEnabled()) << step.event;
    }
    QStringList captions;
    for (const char* name : {"Command5", "Command6", "Command8", "Command7", "Command1"})
        captions << button(name)->text();
    EXPECT_EQ(captions, QStringList({"&Baru", "&Ganti", "C&opy", "&Hapus", "Hapus &Semua"}));
}

TEST_F(ScheduleTabTest, RowClickFillsTheEditorFields)
{
    // A time stored without seconds, and a day stored in small letters.
    timetable().add({"SENIN", "05:30", "/bel/satu.mp3", "TANPA DETIK", 1});
    // The shipped ids run from 1 to 67, so these two entries get 68 and 69. "05:30" sorts before
    // "06:45:00", which puts the first one at row 0 of SENIN.
    timetable().add({"senin", "05:31:07", "", "HURUF KECIL", 1});
    chooseDay("SENIN");
    clickRow(0);
    EXPECT_EQ(find<QLineEdit>("txtHour")->text(), "05");
    EXPECT_EQ(find<QLineEdit>("txtMinute")->text(), "30");
    // A time stored as "05:30" still fills the seconds box, with "00".
    EXPECT_EQ(find<QLineEdit>("txtSecond")->text(), "00");
    EXPECT_EQ(find<QLineEdit>("txtMusic")->text(), "/bel/satu.mp3");
    EXPECT_EQ(find<QLineEdit>("Text1")->text(), "TANPA DETIK");
    QListWidget* days = find<QListWidget>("List1");
    // Item 0 of the day list is the one checked for the SENIN entry.
    EXPECT_EQ(days->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(tab->editor()->selectedId(), 68);
    // The click only loads the fields and the chosen id; it does not show the editor.
    EXPECT_TRUE(tab->editor()->isHidden()) << "the click does not open the editor";

    // The small-letter day is listed only on the whole week; it checks no day.
    chooseDay("SEMUA HARI");
    // indexOf gives -1 when the note is missing. The assertion stops the test before clickRow
    // could be asked for row -1.
    const int row = int(column(3).indexOf("HURUF KECIL"));
    ASSERT_GE(row, 0);
    clickRow(row);
    EXPECT_EQ(find<QLineEdit>("txtSecond")->text(), "07");
    for (int i = 0; i < days->count(); ++i)
        EXPECT_EQ(days->item(i)->checkState(), Qt::Unchecked) << i;
}

TEST_F(ScheduleTabTest, DeleteAsksAndRemovesOnlyOnYes)
{
    chooseDay("SENIN");
    // Row 11 is the last of the 12 SENIN rows, the PULANG entry seen in the first test.
    clickRow(11); // PULANG
    // Exactly one answer is queued, and the confirmation uses it.
    program.boxes.answers = {BoxAnswer::No};
    button("Command7")->click();
    ASSERT_EQ(program.boxes.shown().size(), 1);
    const BoxRequest asked = program.boxes.shown().last();
    EXPECT_EQ(asked.text, "Hapus data PULANG ?");
    EXPECT_EQ(asked.title, "Confirm");
    EXPECT_EQ(asked.icon, BoxIcon::Question);
    EXPECT_EQ(asked.buttons, BoxButtons::YesNo);
    EXPECT_EQ(stored("SENIN").size(), 12);
    EXPECT_EQ(rows(), 12);
    EXPECT_TRUE(button("Command7")->isEnabled()) << "No leaves the buttons as they were";

    // The Delete key asks anew; Yes removes the entry and refreshes.
    program.boxes.answers = {BoxAnswer::Yes};
    QTest::keyClick(list(), Qt::Key_Delete);
    // The count grows by one, so only the confirmation appeared and no error followed.
    EXPECT_EQ(program.boxes.shown().size(), 2);
    EXPECT_FALSE(stored("SENIN").contains("13:10:00 PULANG"));
    EXPECT_EQ(countLine(), "Jumlah : 11 Record");
    // After the refresh no row is chosen. That is why the next Delete shows nothing.
    EXPECT_FALSE(button("Command7")->isEnabled());

    // Delete while "Hapus" is disabled does nothing.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(program.boxes.shown().size(), 2);
}

TEST_F(ScheduleTabTest, OnlyAHighlightedRowCanBeChangedOrDeleted)
{
    chooseDay("SENIN");
    const auto selected = [&] { return list()->selectionModel()->selectedRows().size(); };
    const auto commands = [&] { return button("Command6")->isEnabled() || button("Command7")->isEnabled(); };

    // Tab into the list: Qt marks the first row as current without highlighting it. Nothing is chosen.
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }));
    EXPECT_TRUE(list()->currentIndex().isValid());
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(commands());
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(program.boxes.shown().isEmpty()) << "no question about a row nobody highlighted";

    // The arrow key highlights the next row: now it is chosen, and Delete asks about that one.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(button("Command6")->isEnabled());
    EXPECT_TRUE(button("Command7")->isEnabled());
    program.boxes.answers = {BoxAnswer::Yes};
    QTest::keyClick(list(), Qt::Key_Delete);
    ASSERT_EQ(program.boxes.shown().size(), 1);
    // The question names the note of the row just highlighted by the arrow key.
    EXPECT_EQ(program.boxes.shown().last().text, "Hapus data UPACARA BENDERA ?");
    EXPECT_EQ(stored("SENIN").size(), 11);

    // After the deletion nothing is highlighted, nothing is enabled, and Delete again does nothing.
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(commands());
    EXPECT_TRUE(list()->hasFocus());
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(stored("SENIN").size(), 11);

    // Going to the day filter takes the highlight away too: back in the list, Delete does nothing.
    clickRow(2);
    EXPECT_EQ(selected(), 1);
    filter()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([&] { return filter()->hasFocus(); }));
    // Moving focus to the filter clears the selection itself, not only the buttons.
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(commands());
    list()->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(eventually([&] { return list()->hasFocus(); }));
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(program.boxes.shown().size(), 1);
    EXPECT_EQ(stored("SENIN").size(), 11);
}

TEST_F(ScheduleTabTest, DeleteAllRemovesWhatTheFilterShowsOnlyOnYes)
{
    // On a single day, Hapus Semua works without any row being chosen.
    chooseDay("RABU");
    program.boxes.answers = {BoxAnswer::No};
    button("Command1")->click();
    EXPECT_EQ(program.boxes.shown().last().text, "Anda yakin menghapus semua data pada RABU ?");
    EXPECT_EQ(program.boxes.shown().last().title, "Confirm");
    EXPECT_EQ(stored("RABU").size(), 12);

    program.boxes.answers = {BoxAnswer::Yes};
    button("Command1")->click();
    EXPECT_TRUE(stored("RABU").isEmpty());
    // KAMIS keeps all 12 entries, so only the day shown by the filter is emptied.
    EXPECT_EQ(stored("KAMIS").size(), 12);
    EXPECT_EQ(countLine(), "Jumlah : 0 Record");

    chooseDay("SEMUA HARI");
    program.boxes.answers = {BoxAnswer::Yes};
    // On the whole week the same command empties every day.
    button("Command1")->click();
    EXPECT_EQ(program.boxes.shown().last().text, "Anda yakin menghapus semua data pada SEMUA HARI ?");
    EXPECT_EQ(countLine(), "Jumlah : 0 Record");
    EXPECT_TRUE(timetable().entry(0)) << "the reserved row stays";
}

TEST_F(ScheduleTabTest, AFailingDeleteIsReportedAndTheListShowsWhatIsStored)
{
    chooseDay("SENIN");
    clickRow(0);
    // From here on, a second connection holds an immediate transaction, so every write from the
    // tab fails with SQLITE_BUSY while reads still succeed.
    refuseWrites();
    for (const char* command : {"Command7", "Command1"}) {
        // The row is clicked again before each command, so a row is chosen and Hapus is enabled
        // when its pass begins.
        clickRow(0);
        const qsizetype before = program.boxes.shown().size();
        program.boxes.answers = {BoxAnswer::Yes};
        button(command)->click();
        // Two new boxes: the confirmation answered Yes, then the error report.
        ASSERT_EQ(program.boxes.shown().size(), before + 2) << command;
        const BoxRequest error = program.boxes.shown().last();
        EXPECT_EQ(error.icon, BoxIcon::Exclamation);
        EXPECT_EQ(error.text, MessageBoxes::errorText(DatabaseError(SQLITE_BUSY, {})));
        // The list is rebuilt from what is stored, so all 12 rows remain after the failed delete.
        EXPECT_EQ(rows(), 12);
        EXPECT_EQ(countLine(), "Jumlah : 12 Record");
    }
}

TEST_F(ScheduleTabTest, AnEntryNumberedAbove32767IsChosenAndChanged)
{
    auto other = Database::openExisting(program.databasePath());
    // Written through a separate connection, straight into the table. The last value is the entry
    // number, as column 0 shows below; it is beyond both 16-bit and 32-bit range.
    other->execute(QStringLiteral("INSERT INTO Data VALUES ('MINGGU', '09:00:00', '', 'BESAR', 7, 5000000000)"));
    chooseDay("MINGGU");
    ASSERT_EQ(column(0), QStringList({"5000000000"}));
    clickRow(0);
    // The id must come through at full width. A narrower integer would truncate it.
    EXPECT_EQ(tab->editor()->selectedId(), 5000000000);
    EXPECT_TRUE(button("Command6")->isEnabled());
    button("Command6")->click();
    QLineEdit* minute = find<QLineEdit>("txtMinute");
    minute->clear();
    QTest::keyClicks(minute, "15");
    program.boxes.answers = {BoxAnswer::Yes}; // stored without a sound: kept so
    button("cmdOK")->click();
    EXPECT_EQ(stored("MINGGU"), QStringList({"09:15:00 BESAR"}));
    // The next new entry is numbered after it.
    timetable().add({"MINGGU", "10:00:00", "", "BERIKUT", 7});
    // The next number is the largest stored one plus one: 5000000000 + 1.
    EXPECT_TRUE(timetable().entry(5000000001));
    // Deleted by its number too, the other entry kept.
    tab->refreshList();
    clickRow(0);
    program.boxes.answers = {BoxAnswer::Yes};
    button("Command7")->click();
    EXPECT_FALSE(timetable().entry(5000000000));
    EXPECT_EQ(stored("MINGGU"), QStringList({"10:00:00 BERIKUT"}));
}

TEST_F(ScheduleTabTest, ActivationSelectsTodayByItsRegionalName)
{
    program.clock.set(QDateTime(QDate(2026, 12, 16), QTime(8, 0))); // a Wednesday: "Rabu"
    tab->selectToday();
    // The clock's day, named "Rabu" by the default regional setting, matches the filter item
    // "RABU".
    EXPECT_EQ(filter()->currentText(), "RABU");
    EXPECT_EQ(countLine(), "Jumlah : 12 Record");

    // Another regional setting matches no day: the filter stays.
    class EnglishLocale final : public LocaleInfo
    {
    public:
        // English names such as "Wednesday" match no filter item.
        QString longDayName(int day) const override { return QLocale(QLocale::English).dayName(day); }
        QString dateText(const QDate&) const override { return {}; }
        QString timeText(const QTime&) const override { return {}; }
    } english;
    // Copies the program's services and swaps only the locale. Every other service is still the
    // program's.
    Services englishServices = program.services;
    EngineServices engine{englishServices.folder,
                          englishServices.settings,
                          englishServices.connection,
                          englishServices.clock,
                          english,
                          englishServices.launcher,
                          englishServices.sound,
                          englishServices.end,
                          englishServices.registry};
    Services withEnglish{engine, englishServices.boxes, englishServices.hints, englishServices.startup};
    // A fresh tab opens on the whole week, so the unchanged filter still reads "SEMUA HARI".
    ScheduleTab other(withEnglish);
    other.selectToday();
    EXPECT_EQ(other.dayFilter()->currentText(), "SEMUA HARI");
}

} // namespace

namespace {

TEST(ScheduleActivationTest, EachActivationSelectsTodayAndFillsTheSoundsOnce)
{
    TestProgram program; // its clock stands on Monday 14 December 2026
    program.openSchedule();
    QDir().mkpath(program.dir() + QStringLiteral("/Sound"));
    // Opening for writing creates an empty file, which is enough to be listed. The temporary QFile
    // closes it at once.
    QFile(program.dir() + QStringLiteral("/Sound/Pembuka.mp3")).open(QIODevice::WriteOnly);
    SettingsWindow window(program.services);
    EXPECT_EQ(window.schedule()->dayFilter()->currentText(), "SEMUA HARI") << "loaded on the whole week";
    window.show();
    QApplication::setActiveWindow(&window);
    // Activation, not construction, moves the filter to today: Monday, "SENIN".
    EXPECT_TRUE(eventually([&] { return window.schedule()->dayFilter()->currentText() == QStringLiteral("SENIN"); }));
    auto* sounds = window.findChild<QComboBox*>(QStringLiteral("Combo4"));
    ASSERT_NE(sounds, nullptr);
    // Two items, the file appearing at index 1 below.
    EXPECT_EQ(sounds->count(), 2);

    // The user picks another day, goes to the clock and comes back.
    window.schedule()->dayFilter()->setCurrentIndex(3);
    QWidget other;
    other.show();
    // Activating another window and then this one again triggers a second activation.
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(eventually([&] { return window.schedule()->dayFilter()->currentText() == QStringLiteral("SENIN"); }));
    // The count stays at 2, so the second activation does not append the sounds a second time.
    EXPECT_EQ(sounds->count(), 2) << "not doubled";
    EXPECT_EQ(sounds->itemText(1), "Pembuka.mp3");
}

} // namespace
