/*
 * Drives the schedule tab's timetable selector through its buttons and its name dialog, then
 * checks both the combo box and the stored timetable names. The fixture's helpers read the offered
 * names straight from the combo box and find the visible name dialog. They also make or rename a
 * timetable by clicking a command button, typing the name as keys and pressing the dialog's save
 * button. Tests that add timetables directly through the store call reload on the selector before
 * the combo box can offer them. Message boxes are answered from program.boxes.answers, and every
 * box shown is recorded in program.boxes.shown for later checks.
 */
#include "ScheduleTabFixture.h"

#include "editor/DayCopyFrame.h"
#include "editor/EntryEditor.h"
#include "editor/TimetableNameDialog.h"
#include "editor/TimetableSelector.h"
#include "store/TimetableNames.h"
#include "support/Eventually.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

// The schedule tab over the shipped week (REGULER, 67 entries) with the
// timetable selector above its list.
class TimetableSelectorTest : public ScheduleTabTest
{
protected:
    // Looked up again on each call through the fixture's find, so every helper below reads the
    // selector the tab holds at that moment.
    QComboBox* chooser() const { return find<QComboBox>("cboJadwal"); }
    QStringList offered() const
    {
        // Names are collected in the combo box's own order, so the tests also check where a new or
        // renamed timetable is listed.
        QStringList names;
        for (int i = 0; i < chooser()->count(); ++i)
            names << chooser()->itemText(i);
        return names;
    }
    // findText gives -1 for a name that is not offered, and setCurrentIndex(-1) leaves the combo
    // box with no current item rather than failing here.
    void choose(const QString& name) const { chooser()->setCurrentIndex(chooser()->findText(name)); }
    // The name dialog on screen, or null.
    TimetableNameDialog* dialog() const
    {
        // Only a visible dialog counts as open, so a dialog object that is hidden but still a
        // child of the tab reads as closed.
        for (TimetableNameDialog* open : tab->findChildren<TimetableNameDialog*>()) {
            if (open->isVisible())
                return open;
        }
        return nullptr;
    }
    // Opens the dialog with the button, types the name (as keys, so typed letters are seen)
    // and saves; copyOf names the timetable to copy, empty for an empty one.
    void makeOrRename(const char* command, const QString& typed, const QString& copyOf = {})
    {
        // The wait covers a dialog that appears only after the click returns. A failed ASSERT
        // inside this void helper ends only the helper, and the calling test goes on.
        button(command)->click();
        ASSERT_TRUE(eventually([&] { return dialog() != nullptr; }));
        TimetableNameDialog* open = dialog();
        // keyClicks appends to whatever the field holds, so the field is cleared first for the
        // typed text to be the whole name, which matters for a rename.
        open->nameField()->clear();
        QTest::keyClicks(open->nameField(), typed);
        // With an empty copyOf the dialog's default choice is left as it is. Otherwise the copy
        // option is checked and the source is picked by its shown name.
        if (!copyOf.isEmpty()) {
            open->findChild<QRadioButton*>(QStringLiteral("optSalin"))->setChecked(true);
            auto* source = open->findChild<QComboBox*>(QStringLiteral("cboSalinDari"));
            source->setCurrentIndex(source->findText(copyOf));
        }
        // A click on save does not by itself close the dialog, so callers check dialog()
        // afterwards to tell an accepted name from a refused one.
        open->findChild<QPushButton*>(QStringLiteral("cmdSimpanNama"))->click();
    }
    // Read from the store rather than from the combo box, so tests can compare what was saved
    // against what is shown.
    TimetableNames names() { return program.connection.timetableNames(); }
};

TEST_F(TimetableSelectorTest, MakesEmptyAndCopiedTimetablesAndEditsTheNewOne)
{
    // Before any timetable is added, only the regular one is offered, and both rename and delete
    // stay disabled while it is chosen.
    EXPECT_EQ(offered(), QStringList{"REGULER"});
    EXPECT_EQ(tab->timetableName(), "REGULER");
    EXPECT_FALSE(button("cmdJadwalGantiNama")->isEnabled()) << "the regular week keeps its name";
    EXPECT_FALSE(button("cmdJadwalHapus")->isEnabled()) << "the regular week stays";

    // Typed in lower case, to show that the name reaches the store in capitals.
    makeOrRename("cmdJadwalBaru", QStringLiteral("ramadan"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(offered(), QStringList({"REGULER", "RAMADAN"})) << "typed letters are stored as capitals";
    EXPECT_EQ(chooser()->currentText(), "RAMADAN") << "the new timetable is the one edited";
    // The new empty timetable becomes the chosen one, so the list has no rows and the count line
    // reads zero.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(countLine(), "Jumlah : 0 Record");
    EXPECT_TRUE(button("cmdJadwalGantiNama")->isEnabled());
    EXPECT_TRUE(button("cmdJadwalHapus")->isEnabled());

    // The second creation copies REGULER, so the new timetable should start with all 67 of its
    // entries.
    makeOrRename("cmdJadwalBaru", QStringLiteral("UJIAN"), QStringLiteral("REGULER"));
    EXPECT_EQ(offered(), QStringList({"REGULER", "RAMADAN", "UJIAN"}));
    EXPECT_EQ(tab->timetableName(), "UJIAN");
    EXPECT_EQ(rows(), 67) << "a copy holds every entry of the regular week";
    // Columns 1 to 3 of the list are joined as day, time and note, matching the fields read from
    // the store below.
    QStringList copied;
    for (int row = 0; row < rows(); ++row)
        copied << column(1)[row] + QLatin1Char(' ') + column(2)[row] + QLatin1Char(' ') + column(3)[row];
    QStringList regular;
    // listAll on the connection's default timetable supplies the source entries that the copy must
    // reproduce.
    for (const BellEntry& entry : program.connection.timetable().listAll())
        regular << entry.day + QLatin1Char(' ') + entry.time + QLatin1Char(' ') + entry.note;
    // Both lists are sorted before comparing, so the order of rows in the list does not matter,
    // only their content.
    copied.sort();
    regular.sort();
    EXPECT_EQ(copied, regular);
    EXPECT_EQ(names().entryCount(QStringLiteral("REGULER")), 67) << "the copied week is untouched";
    // Neither creation showed any message box.
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(TimetableSelectorTest, RefusesNamesItCannotTakeAndKeepsWhatWasTyped)
{
    // Created straight in the store, so the selector needs reload before it can offer the name.
    names().create(QStringLiteral("RAMADAN"));
    tab->timetableSelector()->reload();
    // Each case pairs a command with text the dialog must refuse. For a new timetable these are
    // blank, only spaces, LIBUR, and an existing name in either case; for a rename they are blank,
    // LIBUR, and the regular name in lower case.
    const struct
    {
        const char* command;
        const char* typed;
    } cases[] = {{"cmdJadwalBaru", ""},           {"cmdJadwalBaru", "   "},         {"cmdJadwalBaru", "libur"},
                 {"cmdJadwalBaru", "REGULER"},    {"cmdJadwalBaru", "Ramadan"},     {"cmdJadwalGantiNama", ""},
                 {"cmdJadwalGantiNama", "LIBUR"}, {"cmdJadwalGantiNama", "reguler"}};
    for (const auto& c : cases) {
        // RAMADAN is chosen again before each case, because rename acts on the chosen timetable
        // and the regular one cannot be renamed.
        choose(QStringLiteral("RAMADAN"));
        // The box count is taken first, so exactly one new box per refused case can be checked.
        const qsizetype boxes = program.boxes.shown().size();
        makeOrRename(c.command, QString::fromUtf8(c.typed));
        ASSERT_NE(dialog(), nullptr) << c.command << " '" << c.typed << "': the dialog stays open";
        // The field keeps what was typed, in capitals, so it can be corrected. Three spaces stay
        // three spaces, and "libur" shows as LIBUR.
        EXPECT_EQ(dialog()->nameField()->text(), QString::fromUtf8(c.typed).toUpper()) << c.typed;
        ASSERT_EQ(program.boxes.shown().size(), boxes + 1) << c.command << " '" << c.typed << "'";
        EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
        EXPECT_FALSE(program.boxes.shown().last().text.isEmpty());
        EXPECT_EQ(offered(), QStringList({"REGULER", "RAMADAN"})) << c.typed;
        // reject closes the refused dialog, so the next case opens a fresh one through
        // makeOrRename.
        dialog()->reject();
    }
    // No refused case reached the store.
    EXPECT_EQ(names().list(), QStringList({"REGULER", "RAMADAN"}));
}

TEST_F(TimetableSelectorTest, RenamesAndRemovesAfterAskingWithTheCountOfBells)
{
    // RAMADAN is made as a copy of REGULER, so it holds 67 entries; UJIAN is made empty.
    names().create(QStringLiteral("RAMADAN"), QStringLiteral("REGULER"));
    names().create(QStringLiteral("UJIAN"));
    tab->timetableSelector()->reload();
    choose(QStringLiteral("RAMADAN"));

    makeOrRename("cmdJadwalGantiNama", QStringLiteral("puasa"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(offered(), QStringList({"REGULER", "PUASA", "UJIAN"}));
    EXPECT_EQ(tab->timetableName(), "PUASA") << "the renamed timetable stays chosen";
    EXPECT_EQ(rows(), 67);

    // The queued answer is used by the next box shown; No must leave the timetable in place.
    program.boxes.answers = {BoxAnswer::No};
    button("cmdJadwalHapus")->click();
    ASSERT_FALSE(program.boxes.shown().isEmpty());
    // The question names the chosen timetable together with its bell count, here 67 from the copy,
    // and its default answer is No.
    EXPECT_EQ(program.boxes.shown().last().text, "Hapus jadwal PUASA beserta 67 bel?");
    EXPECT_EQ(program.boxes.shown().last().title, "Confirm");
    EXPECT_EQ(program.boxes.shown().last().defaultAnswer, BoxAnswer::No);
    EXPECT_EQ(names().list(), QStringList({"REGULER", "PUASA", "UJIAN"})) << "No keeps it";
    EXPECT_EQ(tab->timetableName(), "PUASA");

    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdJadwalHapus")->click();
    EXPECT_EQ(names().list(), QStringList({"REGULER", "UJIAN"}));
    EXPECT_EQ(offered(), QStringList({"REGULER", "UJIAN"}));
    // Once the chosen timetable is deleted, the selector falls back to REGULER, whose 67 rows are
    // listed and which cannot be deleted.
    EXPECT_EQ(tab->timetableName(), "REGULER") << "the regular week is edited once the chosen one is gone";
    EXPECT_EQ(rows(), 67);
    EXPECT_FALSE(button("cmdJadwalHapus")->isEnabled());

    // An empty timetable is still confirmed before deletion, with a count of 0.
    choose(QStringLiteral("UJIAN"));
    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdJadwalHapus")->click();
    EXPECT_EQ(program.boxes.shown().last().text, "Hapus jadwal UJIAN beserta 0 bel?");
    EXPECT_EQ(names().list(), QStringList{"REGULER"});
}

// The list, the entry editor, the day copy and both deletions act on the chosen timetable only.
TEST_F(TimetableSelectorTest, TheListEditorAndDayCopyWorkOnTheChosenTimetable)
{
    // An empty RAMADAN is chosen with Monday shown, so each step below can be counted against it
    // alone.
    names().create(QStringLiteral("RAMADAN"));
    tab->timetableSelector()->reload();
    choose(QStringLiteral("RAMADAN"));
    chooseDay(QStringLiteral("SENIN"));
    EXPECT_EQ(rows(), 0);

    // A new entry on Monday.
    button("Command5")->click();
    // The selector stays disabled while the entry frame is open, so the frame cannot save into a
    // different timetable than the one it was opened on.
    EXPECT_FALSE(chooser()->isEnabled()) << "an open frame saves into the timetable it was opened on";
    tab->editor()->findChild<QListWidget*>(QStringLiteral("List1"))->item(0)->setCheckState(Qt::Checked);
    // Hour and minute are typed as keys into separate fields; the list shows them joined with
    // seconds as 07:15:00.
    QTest::keyClicks(tab->editor()->findChild<QLineEdit*>(QStringLiteral("txtHour")), QStringLiteral("07"));
    QTest::keyClicks(tab->editor()->findChild<QLineEdit*>(QStringLiteral("txtMinute")), QStringLiteral("15"));
    QTest::keyClicks(tab->editor()->findChild<QLineEdit*>(QStringLiteral("Text1")), QStringLiteral("masuk"));
    tab->editor()->findChild<QLineEdit*>(QStringLiteral("txtMusic"))->setText(QStringLiteral("/bel/a.mp3"));
    tab->editor()->save();
    tab->editor()->closeFrame();
    EXPECT_TRUE(chooser()->isEnabled());
    EXPECT_EQ(column(2), QStringList{"07:15:00"});
    // The store confirms that the single Monday entry went to RAMADAN.
    EXPECT_EQ(program.connection.timetable(QStringLiteral("RAMADAN")).listDay(QStringLiteral("SENIN")).size(), 1);
    EXPECT_EQ(stored(QStringLiteral("SENIN")).size(), 12) << "the regular Monday is untouched";

    // Its change.
    clickRow(0);
    // The change is made on the selected row through Command6, and only the description is
    // replaced.
    button("Command6")->click();
    QLineEdit* description = tab->editor()->findChild<QLineEdit*>(QStringLiteral("Text1"));
    description->setText(QStringLiteral("MASUK PAGI"));
    tab->editor()->save();
    EXPECT_EQ(column(3), QStringList{"MASUK PAGI"});

    // Monday copied onto Tuesday.
    button("Command8")->click();
    EXPECT_FALSE(chooser()->isEnabled());
    program.boxes.answers = {BoxAnswer::Yes};
    tab->copyFrame()->copy();
    EXPECT_TRUE(chooser()->isEnabled());
    chooseDay(QStringLiteral("SELASA"));
    // Tuesday in RAMADAN now holds the copied entry, with the changed description.
    EXPECT_EQ(column(3), QStringList{"MASUK PAGI"});
    EXPECT_EQ(stored(QStringLiteral("SELASA")).size(), 12) << "the regular Tuesday is untouched";

    // Back and forth: each timetable lists its own.
    choose(QStringLiteral("REGULER"));
    // REGULER lists its 12 Tuesday rows while RAMADAN lists only its one copied entry, since the
    // day filter stays on Tuesday across the switch.
    EXPECT_EQ(rows(), 12);
    choose(QStringLiteral("RAMADAN"));
    EXPECT_EQ(rows(), 1);

    // One deleted, then all that is shown.
    clickRow(0);
    // Command7 deletes the selected Tuesday row after Yes, which leaves the Monday entry.
    program.boxes.answers = {BoxAnswer::Yes};
    button("Command7")->click();
    EXPECT_EQ(rows(), 0);
    // SEMUA HARI lists every day, so the remaining Monday entry shows. Command1 then deletes
    // everything shown, emptying RAMADAN while REGULER keeps its 67 entries.
    chooseDay(QStringLiteral("SEMUA HARI"));
    EXPECT_EQ(rows(), 1);
    program.boxes.answers = {BoxAnswer::Yes};
    button("Command1")->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(names().entryCount(QStringLiteral("RAMADAN")), 0);
    EXPECT_EQ(names().entryCount(QStringLiteral("REGULER")), 67);
}

} // namespace
