/*
 * Tests the entry editor frame of the schedule tab. New mode stores one entry for each checked day
 * and stays open; change mode rewrites a single entry and keeps its day and number. The tests also
 * cover the key rules of the time fields, how Enter moves focus, and the sound choices taken from
 * the program's sound folder. The helpers reach controls by their object names, and newRows lists
 * only rows added after the 67 shipped entries, so each test compares exactly what it added.
 * Message boxes and file dialogs take queued answers from program.boxes, and played or stopped
 * sounds are recorded in program.sound.
 */
#include "ScheduleTabFixture.h"

#include "editor/EntryEditor.h"
#include "platform/FileNameBytes.h"
#include "support/Eventually.h"
#include "widgets/EnterPressesButton.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

class EntryEditorTest : public ScheduleTabTest
{
protected:
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    QListWidget* days() const { return find<QListWidget>("List1"); }
    QGroupBox* frame() const { return find<QGroupBox>("FrAtur"); }
    QComboBox* sounds() const { return find<QComboBox>("Combo4"); }
    // Rows follow the day order of List1: 0 is SENIN and 6 is MINGGU.
    void check(std::initializer_list<int> rows) const
    {
        for (int row : rows)
            days()->item(row)->setCheckState(Qt::Checked);
    }
    // keyClicks sends real key events, so each character passes through the field's key filter, as
    // typing would.
    void type(const char* name, const QString& text) const { QTest::keyClicks(field(name), text); }
    QStringList checkedDays() const
    {
        QStringList names;
        for (int i = 0; i < days()->count(); ++i) {
            if (days()->item(i)->checkState() == Qt::Checked)
                names << days()->item(i)->text();
        }
        return names;
    }
    // Rows of the whole table after the shipped ones, as "id Hari idHr Jam Data Ket".
    QStringList newRows()
    {
        QStringList rows;
        for (const BellEntry& entry : timetable().listAll()) {
            // Ids up to 67 are the shipped entries, and only rows added by the test are kept.
            if (entry.id <= 67)
                continue;
            rows << QStringList{QString::number(entry.id),
                                entry.day,
                                QString::number(entry.dayNumber),
                                entry.time,
                                entry.sound,
                                entry.note}
                        .join(QLatin1Char(' '));
        }
        // The sort compares text, which keeps ids in order while they all have two digits, such as
        // 68 to 79.
        rows.sort();
        return rows;
    }
    // Returns an empty text when no box has been shown, so tests can call it before any box
    // appears.
    QString lastBox() const { return program.boxes.shown().isEmpty() ? QString() : program.boxes.shown().last().text; }
};

TEST_F(EntryEditorTest, NewModeStoresOneEntryPerCheckedDayAndStaysOpen)
{
    chooseDay("SENIN");
    button("Command5")->click();
    EXPECT_FALSE(frame()->isHidden());
    EXPECT_EQ(frame()->title(), "Data Baru");
    EXPECT_FALSE(list()->isVisible()) << "the frame covers the list";
    EXPECT_TRUE(eventually([&] { return field("txtHour")->hasFocus(); }));
    EXPECT_EQ(field("txtSecond")->text(), "00");

    // Rows 0, 2 and 4 are SENIN, RABU and JUMAT, stored with the numbers 1, 3 and 5 as ids 68 to
    // 70.
    check({0, 2, 4});
    type("txtHour", "06");
    EXPECT_TRUE(eventually([&] { return field("txtMinute")->hasFocus(); })); // two digits move on, in new mode
    type("txtMinute", "30");
    field("txtMusic")->setText("Sound/Pembuka.mp3");
    type("Text1", "apel pagi");
    // The typed description is stored in capitals, as "APEL PAGI".
    QTest::keyClick(field("Text1"), Qt::Key_Return); // Enter saves

    EXPECT_EQ(newRows(), QStringList({"68 SENIN 1 06:30:00 Sound/Pembuka.mp3 APEL PAGI",
                                      "69 RABU 3 06:30:00 Sound/Pembuka.mp3 APEL PAGI",
                                      "70 JUMAT 5 06:30:00 Sound/Pembuka.mp3 APEL PAGI"}));
    EXPECT_TRUE(checkedDays().isEmpty());
    for (const char* name : {"txtHour", "txtMinute", "Text1"})
        EXPECT_TRUE(field(name)->text().isEmpty()) << name;
    EXPECT_EQ(field("txtMusic")->text(), "Sound/Pembuka.mp3") << "the sound stays chosen for the next entry";
    EXPECT_EQ(field("txtSecond")->text(), "00");
    EXPECT_FALSE(frame()->isHidden());
    EXPECT_EQ(tab->editor()->mode(), EntryEditor::Mode::New);
    // The list is filtered on SENIN, so its 12 entries plus the one new Monday entry give 13.
    EXPECT_EQ(countLine(), "Jumlah : 13 Record") << "the list is refreshed";
    EXPECT_TRUE(program.boxes.shown().isEmpty());

    // Empty sound (once the user says so) and description are stored as empty texts; "Pilih Semua"
    // takes every day.
    find<QCheckBox>("Check2")->click();
    type("txtHour", "07");
    type("txtMinute", "00");
    field("txtMusic")->clear();
    program.boxes.answers = {BoxAnswer::Yes};
    button("cmdOK")->click();
    ASSERT_EQ(program.boxes.shown().size(), 1);
    // 3 earlier rows plus 7 new ones give 10. The single box shown is the question about storing
    // without a sound.
    EXPECT_EQ(newRows().size(), 10);
    EXPECT_TRUE(newRows().contains("77 MINGGU 7 07:00:00  "));
    EXPECT_TRUE(find<QCheckBox>("Check2")->isChecked()) << "the box stays checked";
    EXPECT_TRUE(checkedDays().isEmpty());
    // Unchecking the box again does not check any day.
    find<QCheckBox>("Check2")->click();
    EXPECT_TRUE(checkedDays().isEmpty());

    button("Command2")->click(); // "&Tutup"
    EXPECT_TRUE(frame()->isHidden());
    EXPECT_TRUE(list()->isVisible());
}

TEST_F(EntryEditorTest, SaveRefusesABadTimeOrNoDay)
{
    // No day is checked, so the day check refuses the save even though the time is valid.
    button("Command5")->click();
    type("txtHour", "07");
    type("txtMinute", "05");
    button("cmdOK")->click();
    EXPECT_EQ(lastBox(), "Silahkan tentukan Hari !");
    EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
    EXPECT_EQ(program.boxes.shown().last().icon, BoxIcon::Information);
    EXPECT_TRUE(eventually([&] { return days()->hasFocus(); }));
    EXPECT_EQ(field("txtMinute")->text(), "05") << "the fields keep their text";
    EXPECT_TRUE(newRows().isEmpty());
}

// Each case is typed into fresh fields, the text each field then holds is compared, and the save
// is tried. Some keys are dropped as they are typed, others empty the field, and the rest are only
// refused when saving.
TEST_F(EntryEditorTest, TimeFieldRules)
{
    // What is typed into each field, what the field then holds, and whether the save takes it.
    struct Case
    {
        const char* hour;
        const char* minute;
        const char* second;
        const char* holds; // hour:minute:second after typing
        bool saves;
    };
    const Case cases[] = {
        {"23", "59", "59", "23:59:59", true},    {"24", "00", "00", ":00:00", false}, // 24 empties the hour at once
        {"07", "60", "00", "07::00", false},                                          // so does minute 60
        {"07", "05", "60", "07:05:60", false},   // second 60 stays, but fails the save
        {"7", "05", "00", "7:05:00", false},     // one digit
        {"0A", "05", "00", ":05:00", false},     // a capital letter empties the hour
        {"07", "0B", "00", "07::00", false},     // and the minute
        {"07", "05", "0C", "07:05:0C", false},   // the second keeps it; the save refuses it
        {"0x7", "0y5", "0z0", "07:05:00", true}, // small letters never reach a field
    };
    for (const Case& c : cases) {
        button("Command5")->click();
        // Row 6 (MINGGU) is checked and a sound is set, so only the time decides whether the save
        // succeeds.
        check({6});
        field("txtMusic")->setText("Sound/Pembuka.mp3");
        type("txtHour", QString::fromLatin1(c.hour));
        type("txtMinute", QString::fromLatin1(c.minute));
        // The second field starts at "00", so it is cleared first, or the typed text would be
        // added to it.
        field("txtSecond")->clear();
        type("txtSecond", QString::fromLatin1(c.second));
        const QString holds =
            field("txtHour")->text() + ':' + field("txtMinute")->text() + ':' + field("txtSecond")->text();
        EXPECT_EQ(holds, QString::fromLatin1(c.holds)) << c.hour << ' ' << c.minute << ' ' << c.second;
        const qsizetype before = newRows().size();
        const qsizetype boxes = program.boxes.shown().size();
        button("cmdOK")->click();
        // The number of rows grows by one only when the time was accepted.
        EXPECT_EQ(newRows().size(), before + (c.saves ? 1 : 0)) << c.holds;
        if (!c.saves) {
            ASSERT_EQ(program.boxes.shown().size(), boxes + 1);
            EXPECT_EQ(lastBox(), "Format jam:menit:detik (dua digit) masih salah atau belum lengkap!");
            EXPECT_EQ(program.boxes.shown().last().title, "Informasi");
            EXPECT_TRUE(eventually([&] { return field("txtHour")->hasFocus(); }));
        }
        // The frame is closed after each case, so the next case starts from a fresh new-mode
        // frame.
        button("Command2")->click();
    }
}

TEST_F(EntryEditorTest, EnterMovesOnAsTabDoes)
{
    button("Command5")->click();
    // Enter in a time field moves focus on, as Tab does. After the minute field, focus goes to the
    // day list.
    QTest::keyClick(field("txtHour"), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return field("txtMinute")->hasFocus(); }));
    QTest::keyClick(field("txtMinute"), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return days()->hasFocus(); }));
    field("txtSecond")->setFocus();
    // From the second field, Enter moves focus to the sound list.
    QTest::keyClick(field("txtSecond"), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return sounds()->hasFocus(); }));
    EXPECT_TRUE(program.boxes.shown().isEmpty()) << "Enter in a time field saves nothing";
    button("Command2")->click();

    // Change mode: the day list and "Pilih Semua" are off, so the minute field hands on to the day filter,
    // and two digits in the hour field stay there.
    chooseDay("SENIN");
    // Change mode disables the day list and Check2, so Enter in the minute field passes focus on
    // to the day filter.
    clickRow(0);
    button("Command6")->click();
    EXPECT_EQ(frame()->title(), "Ubah Data");
    EXPECT_FALSE(days()->isEnabled());
    EXPECT_FALSE(find<QCheckBox>("Check2")->isEnabled());
    EXPECT_TRUE(eventually([&] { return field("txtHour")->hasFocus(); }));
    field("txtHour")->clear();
    // In change mode, two digits in the hour field do not move focus on, which processEvents gives
    // a chance to show.
    type("txtHour", "08");
    QApplication::processEvents();
    EXPECT_TRUE(field("txtHour")->hasFocus());
    field("txtMinute")->setFocus();
    QTest::keyClick(field("txtMinute"), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return filter()->hasFocus(); }));
}

TEST_F(EntryEditorTest, ChangeModeKeepsTheDayAndTheNumber)
{
    chooseDay("SELASA");
    // Row 0 of SELASA is id 13, the entry this test rewrites.
    clickRow(0); // 13, SELASA 06:55:00
    button("Command6")->click();
    field("txtHour")->clear();
    type("txtHour", "06");
    field("txtMinute")->clear();
    type("txtMinute", "50");
    field("txtMusic")->setText("/lain/bel.wav");
    field("Text1")->clear();
    type("Text1", "persiapan");
    button("cmdOK")->click();

    const std::optional<BellEntry> changed = timetable().entry(13);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->day, "SELASA");
    EXPECT_EQ(changed->dayNumber, 2);
    EXPECT_EQ(changed->time, "06:50:00");
    EXPECT_EQ(changed->sound, "/lain/bel.wav");
    EXPECT_EQ(changed->note, "PERSIAPAN");
    // The total stays at 67, because a change rewrites the entry in place instead of adding one.
    EXPECT_EQ(timetable().listAll().size(), 67);
    EXPECT_TRUE(frame()->isHidden()) << "a change closes the frame";
    EXPECT_TRUE(days()->isEnabled());
    // Column 3 of the refreshed list shows the new note in capitals.
    EXPECT_EQ(column(3).first(), "PERSIAPAN");
}

TEST_F(EntryEditorTest, AChangeDoesNotOverwriteAnEntryAnotherProgramChangedMeanwhile)
{
    chooseDay("SELASA");
    clickRow(0); // 13, SELASA 06:55:00
    button("Command6")->click();
    field("Text1")->clear();
    type("Text1", "persiapan");
    // A timetable from elsewhere is put in place: number 13 is now another bell.
    {
        auto other = Database::openExisting(program.databasePath());
        other->execute(QStringLiteral("UPDATE Data SET Jam = '12:00:00', Ket = 'ISTIRAHAT' WHERE id = 13"));
    }
    // The stored row no longer matches the one that was opened, so the save is refused, the other
    // program's values stay, and the typed text stays on screen.
    button("cmdOK")->click();

    EXPECT_EQ(lastBox(), EntryEditor::staleEntryText());
    const std::optional<BellEntry> kept = timetable().entry(13);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->time, "12:00:00");
    EXPECT_EQ(kept->note, "ISTIRAHAT");
    EXPECT_FALSE(frame()->isHidden()) << "what was typed stays on the screen";
    EXPECT_EQ(field("Text1")->text(), "PERSIAPAN");
}

TEST_F(EntryEditorTest, TypedDescriptionIsCapitalisedPastedTextIsKept)
{
    button("Command5")->click();
    field("Text1")->setFocus();
    // Typed letters are turned into capitals, while the text pasted with Ctrl+V keeps its own
    // case.
    type("Text1", "upacara ");
    QGuiApplication::clipboard()->setText(QStringLiteral("Kelas xii"));
    QTest::keyClick(field("Text1"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field("Text1")->text(), "UPACARA Kelas xii");
}

TEST_F(EntryEditorTest, ASoundWhoseNameIsNotUtf8IsOfferedAndStoredAsItsBytes)
{
    // A recording copied from an old Windows disk: its name is Latin-1.
    QDir().mkpath(program.dir() + QStringLiteral("/Sound"));
    // The file is made from raw bytes with open and close, so its name is never converted to
    // Unicode.
    const QByteArray onDisk = QFile::encodeName(program.dir()) + "/Sound/bel\xe9.mp3";
    ::close(::open(onDisk.constData(), O_WRONLY | O_CREAT, 0644));
    // QTemporaryDir lists through Qt, which leaves such a name out: removed here.
    const std::unique_ptr<const char, int (*)(const char*)> removal(onDisk.constData(), &::unlink);

    tab->fillSoundChoices();
    // Two items: the prompt and the one file.
    ASSERT_EQ(sounds()->count(), 2);
    // The byte that is not valid UTF-8 is shown as U+FFFD in the list.
    EXPECT_EQ(sounds()->itemText(1), QStringLiteral("bel\uFFFD.mp3")) << "shown readable";

    chooseDay("SENIN");
    button("Command5")->click();
    check({0});
    type("txtHour", "06");
    type("txtMinute", "30");
    sounds()->setCurrentIndex(1);
    sounds()->activated(1);
    // It plays as a bell would: from the program folder, by its bytes.
    button("Command3")->click();
    ASSERT_EQ(program.sound.plays.size(), 1);
    // The played path, encoded back to bytes, must equal the bytes on disk, so playing finds the
    // file.
    EXPECT_EQ(FileNameBytes::encode(program.sound.plays.first()), onDisk);
    button("cmdOK")->click();
    ASSERT_EQ(newRows().size(), 1);
    const QList<BellEntry> all = timetable().listAll();
    const auto stored = std::find_if(all.begin(), all.end(), [](const BellEntry& entry) { return entry.id > 67; });
    ASSERT_NE(stored, all.end());
    // The stored sound is relative to the program folder and keeps the original bytes.
    EXPECT_EQ(FileNameBytes::encode(stored->sound), QByteArray("Sound/bel\xe9.mp3"));
}

TEST_F(EntryEditorTest, SoundChoicesComeFromTheSoundFolderOnceAndAreStoredRelative)
{
    // The folder is named in lower case, and the choices are still found there.
    const QString folder = program.dir() + QStringLiteral("/sound"); // any letter case
    QDir().mkpath(folder);
    for (const char* name : {"Pembuka.mp3", "masuk.MP3", "catatan.txt"}) {
        QFile file(folder + '/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    tab->fillSoundChoices();
    // Filling the choices twice must not repeat any item.
    tab->fillSoundChoices(); // the window activated again
    QStringList items;
    for (int i = 0; i < sounds()->count(); ++i)
        items << sounds()->itemText(i);
    // The .txt file is left out. masuk.MP3 comes before Pembuka.mp3 although 'P' sorts before 'm'
    // in byte order, so the items are sorted regardless of letter case.
    EXPECT_EQ(items, QStringList({"--SILAHKAN PILIH--", "masuk.MP3", "Pembuka.mp3"}));
    EXPECT_EQ(sounds()->currentIndex(), 0);

    button("Command5")->click();
    field("txtMusic")->setText("/tetap.mp3");
    sounds()->activated(0); // the prompt item changes nothing
    EXPECT_EQ(field("txtMusic")->text(), "/tetap.mp3");
    sounds()->setCurrentIndex(2);
    sounds()->activated(2);
    // The path is stored as "Sound/Pembuka.mp3", yet playing it resolves to the real folder,
    // folder + "/Pembuka.mp3", as the next checks show.
    EXPECT_EQ(field("txtMusic")->text(), "Sound/Pembuka.mp3");

    // Play resolves it against the program folder; Stop goes to the same device.
    button("Command3")->click();
    ASSERT_EQ(program.sound.plays.size(), 1);
    EXPECT_EQ(program.sound.plays.first(), folder + "/Pembuka.mp3");
    button("Command4")->click();
    EXPECT_EQ(program.sound.stops, 1);

    // "&Cari": Cancel changes nothing; a chosen file is kept as chosen.
    button("cmdBrowseM")->click();
    EXPECT_EQ(field("txtMusic")->text(), "Sound/Pembuka.mp3");
    EXPECT_EQ(sounds()->currentIndex(), 2);
    ASSERT_EQ(program.boxes.fileRequests.size(), 1);
    EXPECT_EQ(program.boxes.fileRequests.first().folder, folder);
    EXPECT_EQ(program.boxes.fileRequests.first().mode, FileRequest::Mode::Open);
    EXPECT_TRUE(program.boxes.fileRequests.first().filter.contains("*.midi"));
    program.boxes.fileAnswers = {QStringLiteral("/media/usb/Bel Sekolah.wav")};
    button("cmdBrowseM")->click();
    EXPECT_EQ(field("txtMusic")->text(), "/media/usb/Bel Sekolah.wav");
    // An absolute path found outside the list resets the list to the prompt and plays from where
    // it was found.
    EXPECT_EQ(sounds()->currentIndex(), 0);
    button("Command3")->click();
    EXPECT_EQ(program.sound.plays.last(), "/media/usb/Bel Sekolah.wav");
}

TEST_F(EntryEditorTest, TheSoundShownIsTheSoundStoredAlsoForTheNextEntry)
{
    const QString folder = program.dir() + QStringLiteral("/Sound");
    QDir().mkpath(folder);
    for (const char* name : {"Pembuka.mp3", "Penutup.mp3"})
        QFile(folder + '/' + QString::fromLatin1(name)).open(QIODevice::WriteOnly);
    tab->fillSoundChoices();
    // The list text and the path are joined, so each check sees both at once.
    const auto shown = [&] { return sounds()->currentText() + QStringLiteral(" | ") + field("txtMusic")->text(); };

    // Two entries typed the same way: the sound chosen for the first is shown, and stored, for the second.
    chooseDay("RABU");
    button("Command5")->click();
    check({2});
    type("txtHour", "14");
    type("txtMinute", "00");
    // Index 2 is Penutup.mp3: index 0 is the prompt and the items are sorted.
    sounds()->setCurrentIndex(2);
    sounds()->activated(2);
    button("cmdOK")->click();
    // After a save, the chosen sound stays in the list and in the path, so the second entry is
    // stored with it without being chosen again.
    EXPECT_EQ(shown(), "Penutup.mp3 | Sound/Penutup.mp3");
    check({2});
    type("txtHour", "14");
    type("txtMinute", "30");
    button("cmdOK")->click();
    EXPECT_EQ(newRows(),
              QStringList({"68 RABU 3 14:00:00 Sound/Penutup.mp3 ", "69 RABU 3 14:30:00 Sound/Penutup.mp3 "}));
    EXPECT_TRUE(program.boxes.shown().isEmpty());

    // The list follows the path whichever way it changes; a sound not in the list shows the prompt.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* shows;
    };
    // The steps run in order and each one starts from the state the previous step left. Whatever
    // changes the path, the list shows the matching file, or the prompt when no file matches.
    const std::vector<Step> steps = {
        {"path emptied", [&] { field("txtMusic")->clear(); }, "--SILAHKAN PILIH-- | "},
        {"path typed", [&] { field("txtMusic")->setText("Sound/Pembuka.mp3"); }, "Pembuka.mp3 | Sound/Pembuka.mp3"},
        {"a file found with Cari",
         [&] {
             program.boxes.fileAnswers = {QStringLiteral("/media/usb/bel.wav")};
             button("cmdBrowseM")->click();
         },
         "--SILAHKAN PILIH-- | /media/usb/bel.wav"},
        {"the list offered afresh", [&] { tab->fillSoundChoices(); }, "--SILAHKAN PILIH-- | /media/usb/bel.wav"},
        {"Tutup, then Baru",
         [&] {
             button("Command2")->click();
             button("Command5")->click();
         },
         "--SILAHKAN PILIH-- | "},
        {"an entry clicked in the list",
         [&] {
             button("Command2")->click();
             chooseDay("SENIN");
             // Row 11 of SENIN is PULANG, the entry whose sound is Penutup.mp3, as the step's
             // expected text shows.
             clickRow(11); // PULANG
         },
         "Penutup.mp3 | Sound/Penutup.mp3"},
        {"the list offered afresh over it", [&] { tab->fillSoundChoices(); }, "Penutup.mp3 | Sound/Penutup.mp3"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shown(), QString::fromLatin1(step.shows)) << step.what;
    }
}

TEST_F(EntryEditorTest, SavingWithoutASoundAsksOnceWithNoAsTheDefault)
{
    const QString question = QStringLiteral("Bunyi bel belum dipilih. Simpan tanpa bunyi?");
    button("Command5")->click();
    type("txtHour", "10");
    type("txtMinute", "15");
    // No day is checked, so the day is asked for before the sound.
    button("cmdOK")->click();
    EXPECT_EQ(lastBox(), "Silahkan tentukan Hari !") << "the day is asked for first";

    check({0, 1, 2});
    // A path of only spaces counts as no sound.
    field("txtMusic")->setText("   ");
    type("Text1", "istirahat");
    // No answer is queued, so the question takes its default, No, and nothing is stored.
    QTest::keyClick(field("Text1"), Qt::Key_Return); // No, the default
    ASSERT_EQ(program.boxes.shown().size(), 2);
    const BoxRequest asked = program.boxes.shown().last();
    EXPECT_EQ(asked.text, question);
    EXPECT_EQ(asked.title, "Confirm");
    EXPECT_EQ(asked.icon, BoxIcon::Question);
    EXPECT_EQ(asked.buttons, BoxButtons::YesNo);
    EXPECT_EQ(asked.defaultAnswer, BoxAnswer::No);
    EXPECT_TRUE(newRows().isEmpty());
    EXPECT_EQ(checkedDays().size(), 3);
    EXPECT_EQ(field("Text1")->text(), "ISTIRAHAT") << "everything typed stays";
    EXPECT_TRUE(eventually([&] { return sounds()->hasFocus(); })) << "where the sound is chosen";

    program.boxes.answers = {BoxAnswer::Yes};
    // With Yes queued, a single question covers all three checked days, and three rows are added.
    button("cmdOK")->click();
    EXPECT_EQ(program.boxes.shown().size(), 3) << "asked once for the three days";
    EXPECT_EQ(newRows().size(), 3);

    // A change of an entry stored without a sound asks too.
    timetable().add({"MINGGU", "09:00:00", "", "TANPA BUNYI", 7});
    chooseDay("MINGGU");
    clickRow(0);
    button("Command6")->click();
    field("Text1")->clear();
    type("Text1", "dengan bunyi");
    // No answer is queued, so the question is declined, the stored entry stays as it was, and the
    // frame stays open.
    button("cmdOK")->click();
    EXPECT_EQ(lastBox(), question);
    EXPECT_EQ(stored("MINGGU"), QStringList({"09:00:00 TANPA BUNYI"}));
    EXPECT_FALSE(frame()->isHidden());
    field("txtMusic")->setText("Sound/Pembuka.mp3");
    const qsizetype boxes = program.boxes.shown().size();
    button("cmdOK")->click();
    EXPECT_EQ(program.boxes.shown().size(), boxes) << "with a sound nothing is asked";
    EXPECT_EQ(stored("MINGGU"), QStringList({"09:00:00 DENGAN BUNYI"}));
}

TEST_F(EntryEditorTest, EnterPressesTheFocusedButtonAndStillMovesOnInTheTimeFields)
{
    // Built here so that Enter on a focused button clicks it during this test.
    EnterPressesButton enter; // as the program installs it at start
    // Focus is set and then waited for, so the Enter key goes to the intended widget.
    const auto enterOn = [&](QWidget* widget) {
        widget->setFocus();
        ASSERT_TRUE(eventually([&] { return widget->hasFocus(); }));
        QTest::keyClick(widget, Qt::Key_Return);
    };
    chooseDay("KAMIS");
    enterOn(button("Command5")); // "&Baru"
    EXPECT_FALSE(frame()->isHidden());
    EXPECT_TRUE(eventually([&] { return field("txtHour")->hasFocus(); }));
    // Enter in the hour field still moves focus on instead of pressing a button.
    QTest::keyClick(field("txtHour"), Qt::Key_Return);
    EXPECT_TRUE(eventually([&] { return field("txtMinute")->hasFocus(); })) << "a time field hands on, as Tab";
    EXPECT_TRUE(newRows().isEmpty());

    check({3});
    type("txtHour", "11");
    type("txtMinute", "11");
    field("txtMusic")->setText("Sound/Pembuka.mp3");
    enterOn(button("cmdOK")); // "&Simpan"
    EXPECT_EQ(newRows(), QStringList({"68 KAMIS 4 11:11:00 Sound/Pembuka.mp3 "}));
    EXPECT_TRUE(program.boxes.shown().isEmpty());
    enterOn(button("Command2")); // "&Tutup"
    EXPECT_TRUE(frame()->isHidden());
}

TEST_F(EntryEditorTest, AFailingSaveKeepsTheDaysNotYetStored)
{
    // refuseWrites makes the stores fail. Both checked days stay checked and the fields keep their
    // text, so the user can save again once writes succeed.
    refuseWrites();
    button("Command5")->click();
    check({0, 1});
    field("txtMusic")->setText("Sound/Pembuka.mp3");
    type("txtHour", "09");
    type("txtMinute", "09");
    button("cmdOK")->click();
    EXPECT_EQ(program.boxes.shown().last().icon, BoxIcon::Exclamation);
    EXPECT_EQ(checkedDays(), QStringList({"SENIN", "SELASA"}));
    EXPECT_EQ(field("txtHour")->text(), "09") << "the fields are kept for another try";
    EXPECT_TRUE(newRows().isEmpty());
}

} // namespace
