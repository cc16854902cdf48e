/*
 * Tests the settings window: its fixed caption, size and tabs, the help text, the autostart
 * option, the admin password gate, and the question asked before a typed but unsaved schedule
 * entry is thrown away. Every test builds windows on one TestProgram whose scripted boxes record
 * each box and question and answer them from queues. When a queue is empty, a plain question gets
 * its default answer and a masked prompt is cancelled. PasswordGateTest stores an admin password
 * and runs the gate either directly or through the window's activation. UnsavedEntryTest keeps a
 * live, active window and drives the schedule tab's widgets, which it finds by object name.
 */
#include "settings/SettingsWindow.h"
#include "editor/ScheduleTab.h"
#include "services/AdminPassword.h"
#include "settings/OptionsFrame.h"
#include "settings/SettingsOpener.h"
#include "settings/XPTextbox.h"
#include "shell/SettingsKeys.h"
#include "support/Eventually.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tab icons come from the copied Skins folder; one test deletes a file from it.
        program.copyBuiltSkins();
        program.openSchedule(); // the schedule tab lists it when the window loads
    }
    TestProgram program;
};

TEST_F(SettingsWindowTest, HasItsCaptionSizeBannerAndTabs)
{
    SettingsWindow window(program.services);
    EXPECT_EQ(window.objectName(), "frmAtur");
    EXPECT_EQ(window.windowTitle(), "Pengaturan");
    EXPECT_EQ(window.size(), QSize(413, 445));
    // Equal minimum and maximum sizes make the window fixed, and it has no minimize or maximize
    // buttons.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblcap"))->text(), "            Vez Orududa Deviruvo - 3.8");

    QTabWidget* tabs = window.tabs();
    ASSERT_EQ(tabs->count(), 5);
    // The '&' sets each tab's keyboard mnemonic, and the spaces pad the label.
    EXPECT_EQ(tabs->tabText(0), "   &Jadwal   ");
    EXPECT_EQ(tabs->tabText(1), " &Pengaturan ");
    EXPECT_EQ(tabs->tabText(2), " &Cara Pakai ");
    EXPECT_EQ(tabs->tabText(3), "&Kalender") << "after the design's three";
    EXPECT_EQ(tabs->tabText(4), "Jar&ingan");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Only the first three tabs are expected to carry an icon.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(tabs->tabIcon(i).isNull()) << i;
    // The five fit side by side: no scroll buttons hiding the first.
    window.show();
    // Both ends of the tab row inside the bar show that all five tabs fit without scroll buttons.
    EXPECT_GE(tabs->tabBar()->tabRect(0).left(), 0);
    EXPECT_LT(tabs->tabBar()->tabRect(4).right(), tabs->tabBar()->width()) << "the last tab within the window";
    EXPECT_EQ(window.options()->title(), "Pengaturan");
    EXPECT_NE(window.findChild<QGroupBox*>(QStringLiteral("FrBackup")), nullptr);
}

TEST_F(SettingsWindowTest, AMissingTabIconLeavesTheTabWithoutAPicture)
{
    // Without atur.ico the second tab has no picture while the first keeps its own, so each tab's
    // icon is loaded on its own and a missing file gives a null icon.
    QFile::remove(program.dir() + QStringLiteral("/Skins/atur.ico"));
    SettingsWindow window(program.services);
    EXPECT_FALSE(window.tabs()->tabIcon(0).isNull());
    EXPECT_TRUE(window.tabs()->tabIcon(1).isNull());
}

TEST_F(SettingsWindowTest, HelpTextIsWrittenAfreshOnEveryChoiceOfItsTab)
{
    SettingsWindow window(program.services);
    window.show();
    // The help box stays empty until its tab is chosen.
    EXPECT_TRUE(window.helpBox()->text().isEmpty());
    QTabBar* bar = window.tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    const QString text = window.helpBox()->text();
    EXPECT_EQ(text, SettingsWindow::helpText());
    EXPECT_TRUE(text.startsWith(QStringLiteral("================= TAMBAH JADWAL ===================\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Untuk menjalankan jadwal yg pernah disimpan sebelumnya\r\n")));
    // The help text holds 47 CRLF line breaks, one of them at its very end.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 47);
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n  tombol 'Cari' klik Play")));
    // A second click on the tab that is already current must leave the same text, not the text
    // twice.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(window.helpBox()->text(), text) << "not doubled";
    EXPECT_TRUE(window.helpBox()->field()->isReadOnly());
}

TEST(XPTextboxTest, DrawsItsFrameAndRoundedCorners)
{
    XPTextbox box;
    box.resize(40, 30);
    box.show();
    // The 40×30 box insets its field by 3 pixels on each side and 2 above and below: 3+34+3 is 40
    // and 2+26+2 is 30.
    EXPECT_EQ(box.field()->geometry(), QRect(3, 2, 34, 26));
    // The mask cuts away the outermost corner pixels but keeps the pixel next to them, which gives
    // the rounded corners.
    EXPECT_FALSE(box.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(box.mask().contains(QPoint(39, 29)));
    EXPECT_TRUE(box.mask().contains(QPoint(1, 0)));
    const QImage drawn = box.grab().toImage();
    EXPECT_EQ(drawn.pixel(10, 0), XPTextbox::kFrame);
    EXPECT_EQ(drawn.pixel(1, 0), XPTextbox::kCornerEdge);
    EXPECT_EQ(drawn.pixel(0, 1), XPTextbox::kCornerEdge);
    EXPECT_EQ(drawn.pixel(1, 1), XPTextbox::kCornerInside);
    EXPECT_EQ(drawn.pixel(38, 28), XPTextbox::kCornerInside);
}

// The window switches the entry it is given (the program's is the desktop's
// autostart entry, made by main()), and no other.
TEST_F(SettingsWindowTest, SwitchesTheStartupEntryItIsGiven)
{
    RecordingStartupEntry entry;
    // The window gets a recording entry in place of the program's, so the real autostart entry can
    // be checked as untouched.
    Services withEntry{program.engine, program.boxes, program.hints, entry};
    SettingsWindow window(withEntry);
    QCheckBox* startup = window.options()->startupBox();
    startup->setChecked(true);
    EXPECT_EQ(entry.program, QCoreApplication::applicationFilePath());
    // Ticking the option stores "Y" under the startup key; an entry that fails leaves "N".
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Startup), "Y");
    startup->setChecked(false);
    EXPECT_FALSE(entry.exists());
    EXPECT_EQ(entry.changes, QStringList({QStringLiteral("add ") + QCoreApplication::applicationFilePath(),
                                          QStringLiteral("remove")}));
    EXPECT_FALSE(program.autostart.exists()) << "the real entry was never touched";

    // An entry that cannot be written leaves the option as it was, and says so.
    entry.failWith = EACCES;
    startup->setChecked(true);
    EXPECT_FALSE(startup->isChecked());
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Startup), "N");
    EXPECT_EQ(program.boxes.shown().size(), 1);
}

class PasswordGateTest : public SettingsWindowTest
{
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        // The admin password the gate compares against, stored in the test registry.
        AdminPassword(program.registry).store(QStringLiteral("Rahasia9"));
    }
    // Opens a window, runs its gate with the given answer; true when it stayed open.
    bool gate(std::optional<QString> typed, SettingsWindow& window)
    {
        // With no answer queued, the scripted masked box cancels; the result is true only when the
        // gate passed and the window is still shown.
        if (typed)
            program.boxes.maskedAnswers.push_back({*typed, false});
        window.show();
        return window.runPasswordGate() && window.isVisible();
    }
};

TEST_F(PasswordGateTest, OffAsksNothingAndUnticksTheOption)
{
    // An unset Pasw, "N" and a lower-case "y" all leave the gate off, so only "Y" turns it on.
    for (const char* pasw : std::initializer_list<const char*>{nullptr, "N", "y"}) {
        if (pasw)
            program.settings.write(SettingsKeys::Pasw, QString::fromLatin1(pasw));
        SettingsWindow window(program.services);
        {
            // Blocking signals ticks the box without the tick itself asking for the password; the
            // gate that is off then unticks it.
            const QSignalBlocker ticked(window.options()->passwordBox()); // ticked without asking
            window.options()->passwordBox()->setChecked(true);
        }
        EXPECT_TRUE(gate(std::nullopt, window));
        EXPECT_TRUE(program.boxes.asked.isEmpty());
        EXPECT_FALSE(window.options()->passwordBox()->isChecked());
    }
}

TEST_F(PasswordGateTest, RightPasswordTicksTheOption)
{
    program.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
    SettingsWindow window(program.services);
    EXPECT_TRUE(gate(QStringLiteral("Rahasia9"), window));
    EXPECT_TRUE(window.options()->passwordBox()->isChecked());
    ASSERT_EQ(program.boxes.asked.size(), 1);
    const MaskedRequest& asked = program.boxes.asked[0];
    EXPECT_EQ(asked.prompt, "Masukkan password yang berlaku...");
    EXPECT_EQ(asked.title, "Administrator");
    EXPECT_EQ(asked.mask, "X");
    // The prompt masks input with "X", takes up to 15 characters and accepts letters as well as
    // digits.
    EXPECT_EQ(asked.maxLength, 15);
    EXPECT_FALSE(asked.digitsOnly);
    EXPECT_TRUE(asked.defaultText.isEmpty());
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(PasswordGateTest, WrongPasswordOrOtherCaseIsRefusedAndClosesTheWindow)
{
    program.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
    // The comparison is case-sensitive: "rahasia9" is refused like a wrong or empty answer.
    for (const QString& typed : {QStringLiteral("rahasia9"), QStringLiteral("salah"), QString()}) {
        SettingsWindow window(program.services);
        EXPECT_FALSE(gate(typed, window)) << typed.toStdString();
        EXPECT_FALSE(window.isVisible());
        ASSERT_FALSE(program.boxes.shown().isEmpty());
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.text, "Password anda salah !");
        EXPECT_EQ(box.icon, BoxIcon::Stop);
        EXPECT_EQ(box.title, "Lakri");
        EXPECT_FALSE(window.options()->passwordBox()->isChecked());
    }
}

TEST_F(PasswordGateTest, CancelClosesTheWindowSilently)
{
    program.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
    SettingsWindow window(program.services);
    EXPECT_FALSE(gate(std::nullopt, window)); // the scripted box cancels when it has no answer
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(PasswordGateTest, TheGateRunsWhenTheWindowIsShownAndAgainAfterTheUserCameBack)
{
    program.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
    // Two correct answers are queued, one for each time the window becomes active.
    program.boxes.maskedAnswers = {{QStringLiteral("Rahasia9"), false}, {QStringLiteral("Rahasia9"), false}};
    SettingsOpener opener(program.services, nullptr);
    opener.open(false);
    SettingsWindow* window = opener.openWindow();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    // The gate runs on activation through the event loop, so the test polls until the question has
    // been asked.
    EXPECT_TRUE(eventually([&] { return program.boxes.asked.size() == 1; }));
    EXPECT_TRUE(window->isVisible());

    QWidget other; // another window of the program, such as the clock
    other.show();
    // Moving the activation to another window and back makes the gate ask again.
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(eventually([&] { return program.boxes.asked.size() == 2; }));
    EXPECT_TRUE(window->options()->passwordBox()->isChecked());

    // Asking to open again while it is open brings the same window forward.
    opener.open(false);
    EXPECT_EQ(opener.openWindow(), window);
    window->close();
    // Closing the window clears the opener's pointer, though not necessarily at once, hence the
    // polling.
    EXPECT_TRUE(eventually([&] { return opener.openWindow() == nullptr; }));
}

// The window on the screen with its schedule tab at hand, and what is typed into the entry editor.
class UnsavedEntryTest : public SettingsWindowTest
{
protected:
    void SetUp() override
    {
        SettingsWindowTest::SetUp();
        openWindow();
    }
    void openWindow()
    {
        // Replacing the pointer destroys the earlier window, so each case starts with a fresh one.
        window = std::make_unique<SettingsWindow>(program.services);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(eventually([&] { return window->isActiveWindow(); }));
    }
    template <class T> T* find(const char* name) const
    {
        // A missing child counts as a non-fatal failure, and the null pointer is still returned.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no " << name;
        return found;
    }
    QLineEdit* field(const char* name) const { return find<QLineEdit>(name); }
    void click(const char* name) const { find<QPushButton>(name)->click(); }
    // A new entry typed in full: day, time, sound, description.
    void typeNewEntry() const
    {
        // Command5 starts a new entry; the first row of List1 is then ticked as its day.
        click("Command5");
        find<QListWidget>("List1")->item(0)->setCheckState(Qt::Checked);
        QTest::keyClicks(field("txtHour"), QStringLiteral("07"));
        QTest::keyClicks(field("txtMinute"), QStringLiteral("30"));
        field("txtMusic")->setText(QStringLiteral("Sound/Pembuka.mp3"));
        QTest::keyClicks(field("Text1"), QStringLiteral("apel"));
    }
    // Monday's list with one row highlighted, as a click on it leaves it.
    void highlightMondayRow(int row) const
    {
        // The day filter is set to index 1 before a row is selected, so the row index counts
        // within that day's list.
        window->schedule()->dayFilter()->setCurrentIndex(1);
        QTreeView* list = find<QTreeView>("LV");
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Escape where the focus is, as the user presses it.
    void escape() const
    {
        QWidget* focused = QApplication::focusWidget();
        // With nothing focused the key goes to the window itself.
        QTest::keyClick(focused ? focused : static_cast<QWidget*>(window.get()), Qt::Key_Escape);
    }
    qsizetype asked() const
    {
        // Counts only the boxes that carry the unsaved-entry question, so a test measures it as a
        // difference between two counts.
        return std::count_if(program.boxes.shown().begin(), program.boxes.shown().end(),
                             [](const BoxRequest& box) { return box.text == SettingsWindow::unsavedEntryText(); });
    }

    std::unique_ptr<SettingsWindow> window;
};

TEST_F(UnsavedEntryTest, EscapeWithATypedEntryAsksAndNoKeepsTheWindowAndTheText)
{
    typeNewEntry();
    field("Text1")->setFocus();
    escape(); // unanswered questions get No, the default
    ASSERT_EQ(asked(), 1);
    const BoxRequest box = program.boxes.shown().last();
    EXPECT_EQ(box.text, "Data belum disimpan. Tutup tanpa menyimpan?");
    EXPECT_EQ(box.title, "Confirm");
    EXPECT_EQ(box.icon, BoxIcon::Question);
    EXPECT_EQ(box.buttons, BoxButtons::YesNo);
    EXPECT_EQ(box.defaultAnswer, BoxAnswer::No);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(field("txtHour")->text(), "07");
    // "apel" was typed, but the field shows it in upper case.
    EXPECT_EQ(field("Text1")->text(), "APEL");

    // The close box asks the same; Yes closes without saving.
    window->close();
    // The close button asks the same question; with no answer queued it gets No and the window
    // stays open.
    EXPECT_EQ(asked(), 2);
    EXPECT_TRUE(window->isVisible());
    program.boxes.answers = {BoxAnswer::Yes};
    escape();
    EXPECT_EQ(asked(), 3);
    EXPECT_FALSE(window->isVisible());
    // Yes closed the window without saving, so the timetable still holds the opened schedule's 67
    // entries.
    EXPECT_EQ(program.connection.timetable().listAll().size(), 67);
}

TEST_F(UnsavedEntryTest, EscapeClosesAtOnceWhenNothingTypedWouldBeLost)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool asks;
    };
    // The window asks only when something typed would be lost: a single digit or a chosen sound
    // counts, while a saved entry or an unchanged Ganti does not.
    const Case cases[] = {
        {"the editor closed", [] {}, false},
        {"an entry clicked in the list, the editor closed", [&] { highlightMondayRow(2); }, false},
        {"Baru, nothing typed", [&] { click("Command5"); }, false},
        {"Baru, one digit typed",
         [&] {
             click("Command5");
             QTest::keyClicks(field("txtHour"), QStringLiteral("0"));
         },
         true},
        {"Baru, only a sound chosen",
         [&] {
             click("Command5");
             field("txtMusic")->setText(QStringLiteral("Sound/Pembuka.mp3"));
         },
         true},
        {"saved, the sound kept for the next entry",
         [&] {
             typeNewEntry();
             click("cmdOK");
         },
         false},
        {"Ganti, nothing changed",
         [&] {
             highlightMondayRow(0);
             click("Command6");
         },
         false},
        {"Ganti, the minute changed",
         [&] {
             highlightMondayRow(0);
             click("Command6");
             field("txtMinute")->clear();
             QTest::keyClicks(field("txtMinute"), QStringLiteral("50"));
         },
         true},
    };
    for (const Case& c : cases) {
        openWindow(); // a fresh one for each
        c.prepare();
        const qsizetype before = asked();
        escape();
        EXPECT_EQ(asked() - before, c.asks ? 1 : 0) << c.what;
        // Unanswered questions get No, so the window stays open exactly when it asked.
        EXPECT_EQ(window->isVisible(), c.asks) << c.what << ": No keeps the window only when it asked";
    }
}

TEST_F(PasswordGateTest, ARefusedPasswordClosesWithoutAskingAboutATypedEntry)
{
    SettingsWindow window(program.services);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(eventually([&] { return window.isActiveWindow(); })); // the gate, off, has run
    window.schedule()->findChild<QPushButton*>(QStringLiteral("Command5"))->click();
    QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("txtHour")), QStringLiteral("07"));
    // The gate is turned on only after the window has passed its first run with the gate off, so
    // calling it directly checks a refusal that happens while an entry is half typed.
    program.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
    program.boxes.maskedAnswers = {{QStringLiteral("salah"), false}};
    EXPECT_FALSE(window.runPasswordGate());
    EXPECT_FALSE(window.isVisible());
    // A refused password closes the window without the unsaved-entry question, even though an hour
    // had been typed.
    for (const BoxRequest& box : program.boxes.shown())
        EXPECT_NE(box.text, SettingsWindow::unsavedEntryText());
}

} // namespace
