/*
 * Checks the options frame of the settings window through its public accessors, a TestProgram's
 * services and a scripted box recorder, program.boxes, which answers masked prompts from a queue
 * and records every box shown. Each OptionsFrameTest case builds a fresh frame wired to an
 * autostart file inside a temporary directory and to a lambda that records each keep-on-top call.
 * The tests drive boxes and fields by clicks or setChecked, then read back the stored text, the
 * registry and the recorded boxes. DiskFaults scopes make writes fail so the error path can be
 * compared with what stayed stored. OptionsLoadTest instead opens whole SettingsWindow objects
 * over prepared settings to see how stored values tick the boxes.
 */
#include "settings/OptionsFrame.h"
#include "platform/ErrorText.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "services/AdminPassword.h"
#include "services/PasswordScrambler.h"
#include "services/StaffPassword.h"
#include "settings/NetworkTab.h"
#include "settings/SettingsOpener.h"
#include "settings/SettingsWindow.h"
#include "shell/PowerOffTime.h"
#include "shell/SettingsKeys.h"
#include "support/DiskFaults.h"
#include "support/Eventually.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Members are built in declaration order, so dir exists before autostart takes a path inside it,
// and program's services exist before frame is built over them.
class OptionsFrameTest : public ::testing::Test
{
protected:
    // The frame gets the recording lambda as its keep-on-top hook, so tests compare keepOnTop with
    // the exact sequence of calls. The autostart file lies under the temporary directory.
    OptionsFrameTest()
        : autostart(dir.filePath(QStringLiteral("autostart/lakri.desktop"))),
          frame(program.services, autostart, [this](bool on) { keepOnTop.append(on); })
    {
    }
    // Shown and active, so that focus moves can be seen.
    void showFrame()
    {
        frame.show();
        QApplication::setActiveWindow(&frame);
        // Activation arrives through the window system rather than at once, so eventually polls
        // for it. EXPECT rather than ASSERT lets a slow activation be reported without ending the
        // test.
        EXPECT_TRUE(eventually([&] { return frame.isActiveWindow(); }));
    }
    // Raw stored text of a key. The tests read an empty result as nothing written for that key, as
    // in the disk-fault cases.
    QString stored(const SettingKey& key) const { return program.settings.storedText(key); }

    // Declared first so it is created before, and destroyed after, the autostart entry whose file
    // it holds.
    QTemporaryDir dir;
    TestProgram program;
    XdgAutostartEntry autostart;
    // Each call to the frame's keep-on-top hook appends its argument here, in order.
    QList<bool> keepOnTop;
    // Declared last, so it is destroyed first, before the services, autostart entry and list it
    // refers to.
    OptionsFrame frame;
};

TEST_F(OptionsFrameTest, HasItsControlsWithTheirCaptions)
{
    EXPECT_EQ(frame.objectName(), "FrSetting");
    EXPECT_EQ(frame.title(), "Pengaturan");
    // Each row pairs an accessor with the object name and caption the control must carry.
    const struct
    {
        QAbstractButton* control;
        const char* name;
        const char* caption;
    } controls[] = {{frame.keepOnTopBox(), "Check6", "Tampilkan Lakri selalu diatas"},
                    {frame.repeatBox(), "Check4", "Aktifkan pengulangan suara bel"},
                    {frame.passwordBox(), "Check3", "Aktifkan password administrator"},
                    {frame.powerOffBox(), "Check1", "Shutdown komputer, pada Jam            Menit"},
                    {frame.startupBox(), "Check5", "Jalankan Lakri saat windows dimulai"},
                    {frame.savePowerOffButton(), "Command9", "&Simpan"}};
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->objectName(), c.name);
        EXPECT_EQ(c.control->text(), QString::fromUtf8(c.caption));
        // findChild returns the first child with that name, so equality shows that the name leads
        // to this very control.
        EXPECT_EQ(frame.findChild<QAbstractButton*>(QString::fromLatin1(c.name)), c.control);
    }
    // Places in twips at 15 to the pixel, relative to the frame.
    EXPECT_EQ(frame.keepOnTopBox()->geometry(), QRect(20, 25, 186, 17));
    // The time fields keep their design tops and sizes; across they follow the caption's words.
    for (QLineEdit* field : {frame.powerOffHourField(), frame.powerOffMinuteField()})
        EXPECT_EQ(QRect(0, field->y(), field->width(), field->height()), QRect(0, 96, 26, 21));
    // The power-off caption leaves blank space where the two time fields sit, and the checks below
    // place the fields inside the caption's run of text.
    const QFontMetrics metrics(frame.powerOffBox()->font());
    const QString caption = frame.powerOffBox()->text();
    const int wordsEnd = frame.powerOffBox()->x() + metrics.horizontalAdvance(caption); // at least
    // caption.left(indexOf('J') + 3) measures up to the end of the word before the gap, so the
    // hour field must start past it.
    EXPECT_GT(frame.powerOffHourField()->x(),
              frame.powerOffBox()->x() + metrics.horizontalAdvance(caption.left(caption.indexOf(u'J') + 3)));
    EXPECT_LT(frame.powerOffHourField()->geometry().right(), frame.powerOffMinuteField()->x());
    // The minute field starts beyond the advance of the whole caption, which is measured from the
    // box's left edge.
    EXPECT_GT(frame.powerOffMinuteField()->x(), wordsEnd);
    for (QCheckBox* box :
         {frame.keepOnTopBox(), frame.repeatBox(), frame.passwordBox(), frame.powerOffBox(), frame.startupBox()})
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
    EXPECT_EQ(frame.savePowerOffButton()->geometry(), QRect(260, 160, 97, 31));
    // Only the horizontal bits are compared, so any vertical alignment flag the field also carries
    // does not matter.
    EXPECT_EQ(frame.powerOffHourField()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Equal to a plain QLineEdit's default, so the frame sets no length limit; bad input is
    // refused at save time instead.
    EXPECT_EQ(frame.powerOffHourField()->maxLength(), QLineEdit().maxLength()) << "no limit of its own";
}

TEST_F(OptionsFrameTest, EachSwitchIsStoredTheMomentItsBoxChanges)
{
    const struct
    {
        QCheckBox* box;
        // A reference works here because the SettingsKeys values outlive the loop.
        const SettingKey& key;
    } switches[] = {{frame.keepOnTopBox(), SettingsKeys::TopMost},
                    {frame.repeatBox(), SettingsKeys::Repeat},
                    {frame.startupBox(), SettingsKeys::Startup}};
    for (const auto& s : switches) {
        // Two clicks per box, on then off: the stored value follows each click at once, with no
        // save button involved.
        QTest::mouseClick(s.box, Qt::LeftButton);
        EXPECT_EQ(stored(s.key), "Y") << s.key.name().toStdString();
        QTest::mouseClick(s.box, Qt::LeftButton);
        EXPECT_EQ(stored(s.key), "N") << s.key.name().toStdString();
    }
    // Keep on top acted on the clock at each change, nothing else did.
    EXPECT_EQ(keepOnTop, QList<bool>({true, false}));
    // No message box is shown for these plain switches.
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(OptionsFrameTest, StartWithTheDesktopWritesAndRemovesTheAutostartEntryAtOnce)
{
    // setChecked alone, without a mouse click, is enough to write the entry.
    frame.startupBox()->setChecked(true);
    ASSERT_TRUE(autostart.exists());
    QFile file(autostart.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // Exec must name the running executable in quotes; the whole entry is printed if it does not.
    EXPECT_TRUE(
        entry.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + QStringLiteral("\"\n")))
        << entry.toStdString();
    frame.startupBox()->setChecked(false);
    // Unticking removes the file at once and stores "N".
    EXPECT_FALSE(autostart.exists());
    EXPECT_EQ(stored(SettingsKeys::Startup), "N");
}

TEST_F(OptionsFrameTest, NewPasswordIsStoredAsAHashThatTheGateAccepts)
{
    // One queued answer for the one prompt the tick raises.
    program.boxes.maskedAnswers.push_back({QStringLiteral("Kepala#Sekolah"), false});
    frame.passwordBox()->setChecked(true);
    // The tick asks exactly once, and the prompt's text, title, mask, limit and default are
    // checked below.
    ASSERT_EQ(program.boxes.asked.size(), 1);
    const MaskedRequest& asked = program.boxes.asked[0];
    EXPECT_EQ(asked.prompt, "Masukkan password yang baru, max 15 karakter...");
    EXPECT_EQ(asked.title, "Administrator");
    EXPECT_EQ(asked.mask, "X");
    EXPECT_EQ(asked.maxLength, 15);
    EXPECT_FALSE(asked.digitsOnly);
    EXPECT_TRUE(asked.defaultText.isEmpty());
    EXPECT_EQ(stored(SettingsKeys::Pasw), "Y");

    const QString kept =
        program.registry.readText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), AdminPassword::valueName());
    // The stored value holds neither the plain text nor the scrambled form, yet matches accepts
    // the password, so a hash is kept.
    EXPECT_FALSE(kept.contains(QStringLiteral("Kepala")));
    EXPECT_NE(kept, PasswordScrambler::scrambleText(QStringLiteral("Kepala#Sekolah"))) << "never the scrambled form";
    EXPECT_TRUE(AdminPassword(program.registry).matches(QStringLiteral("Kepala#Sekolah")));

    // The next opening's gate takes the new password, and its tick asks nothing more.
    program.copyBuiltSkins();
    program.boxes.maskedAnswers.push_back({QStringLiteral("Kepala#Sekolah"), false});
    // A second window over the same services; its gate takes the second queued answer.
    SettingsWindow window(program.services);
    window.show();
    EXPECT_TRUE(window.runPasswordGate());
    EXPECT_TRUE(window.options()->passwordBox()->isChecked());
    // Two prompts in all: the frame's tick and the gate. Loading the ticked box from Pasw asked
    // nothing.
    EXPECT_EQ(program.boxes.asked.size(), 2);

    // Unticking switches the gate off; ticking again asks for a new password.
    frame.passwordBox()->setChecked(false);
    EXPECT_EQ(stored(SettingsKeys::Pasw), "N");
    program.boxes.maskedAnswers.push_back({QString(), false}); // an empty password is a password
    frame.passwordBox()->setChecked(true);
    // Re-ticking asks again, and the empty answer is accepted and stored like any other.
    EXPECT_EQ(program.boxes.asked.size(), 3);
    EXPECT_EQ(stored(SettingsKeys::Pasw), "Y");
    EXPECT_TRUE(AdminPassword(program.registry).matches(QString()));
}

// Argon2id takes its time: storing the administrator's or the staff's password
// and checking the gate's run off the window's thread, whose timers (the
// desktop program's bells among them) keep firing meanwhile; the result is there
// when the call returns.
TEST_F(OptionsFrameTest, PasswordsAreHashedAndCheckedWhileTheWindowsThreadGoesOn)
{
    // beats counts the ticks of a 2 ms timer. beatsDuring runs one call and returns how many ticks
    // fired inside it. Since the test body handles no events elsewhere, a positive count shows the
    // call kept the event loop turning while it hashed or checked.
    int beats = 0;
    QTimer beat;
    beat.setInterval(2);
    QObject::connect(&beat, &QTimer::timeout, [&] { ++beats; });
    beat.start();
    const auto beatsDuring = [&](const std::function<void()>& call) {
        const int before = beats;
        call(); // no event is handled here but by the call itself
        return beats - before;
    };

    program.boxes.maskedAnswers.push_back({QStringLiteral("Kepala#Sekolah"), false});
    EXPECT_GT(beatsDuring([&] { frame.passwordBox()->setChecked(true); }), 0) << "the administrator's password";
    EXPECT_EQ(stored(SettingsKeys::Pasw), "Y");
    EXPECT_TRUE(AdminPassword(program.registry).matches(QStringLiteral("Kepala#Sekolah")));

    NetworkTab network(program.services);
    // Password and repeat fields are found by object name and given the same text, so the save
    // button stores the staff password.
    network.findChild<QLineEdit*>(QStringLiteral("txtPasswordPetugas"))->setText(QStringLiteral("Piket-Pagi 2026"));
    network.findChild<QLineEdit*>(QStringLiteral("txtUlangPassword"))->setText(QStringLiteral("Piket-Pagi 2026"));
    EXPECT_GT(beatsDuring([&] { network.findChild<QPushButton*>(QStringLiteral("cmdSimpanJaringan"))->click(); }), 0)
        << "the staff's password";
    EXPECT_TRUE(StaffPassword(program.registry).matches(QStringLiteral("Piket-Pagi 2026")));

    program.copyBuiltSkins();
    SettingsWindow window(program.services);
    window.show();
    for (const auto& [typed, opens] :
         {std::pair(QStringLiteral("Kepala#Sekolah"), true), std::pair(QStringLiteral("kepala#sekolah"), false)}) {
        program.boxes.maskedAnswers.push_back({typed, false});
        // Starts at the opposite of the expected result, so a call that never assigns it fails the
        // check.
        bool opened = !opens;
        EXPECT_GT(beatsDuring([&] { opened = window.runPasswordGate(); }), 0) << "the gate";
        EXPECT_EQ(opened, opens) << typed.toStdString();
    }
}

TEST_F(OptionsFrameTest, CancelledNewPasswordLeavesTheOptionOff)
{
    // Three prior states: the key absent, "N", and a lower-case "y". The empty string skips the
    // write, so the key stays absent.
    for (const char* before : {"", "N", "y"}) {
        if (*before)
            program.settings.write(SettingsKeys::Pasw, QString::fromLatin1(before));
        // No answer is queued, so each tick finds an empty queue.
        frame.passwordBox()->setChecked(true); // the scripted box cancels
        EXPECT_FALSE(frame.passwordBox()->isChecked()) << before;
        // The stored value stays exactly as it was, lower case included.
        EXPECT_EQ(stored(SettingsKeys::Pasw), QString::fromLatin1(before)) << "nothing written";
        EXPECT_TRUE(
            program.registry.readText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), AdminPassword::valueName())
                .isEmpty());
    }
    // Three ticks, three prompts: a cancelled tick does not stop the next tick from asking.
    EXPECT_EQ(program.boxes.asked.size(), 3) << "asked at every tick";
}

// A change the disk does not take: the user is told in Indonesian why, and the
// control shows what is stored, so the screen does not say otherwise.
TEST_F(OptionsFrameTest, AnOptionThatCannotBeSavedIsToldAndItsControlShowsWhatIsStored)
{
    struct Case
    {
        const char* what;
        QString option;                        // as the box names it
        std::function<void()> before;          // on a working disk
        std::function<void(DiskFaults&)> fail; // the disk's fault
        std::function<void()> act;
        std::function<void()> check; // what the screen and the store say afterwards
        // Each case expects ENOSPC unless it names another error; only the read-only case gives
        // EROFS.
        int error = ENOSPC;
    };
    // Returns a closure bound to the button, so a Case can hold the click as its act.
    const auto click = [](QAbstractButton* button) { return [button] { QTest::mouseClick(button, Qt::LeftButton); }; };
    const auto full = [](DiskFaults& disk) { disk.full(); };
    const Case cases[] = {
        {"keep on top", "Tampilkan Lakri selalu diatas", [] {}, full, click(frame.keepOnTopBox()),
         [&] {
             EXPECT_FALSE(frame.keepOnTopBox()->isChecked());
             EXPECT_EQ(stored(SettingsKeys::TopMost), "");
             EXPECT_TRUE(keepOnTop.isEmpty()) << "the clock stays where it was";
         }},
        {"repeat off", "Aktifkan pengulangan suara bel", [&] { frame.repeatBox()->setChecked(true); }, full,
         click(frame.repeatBox()),
         [&] {
             EXPECT_TRUE(frame.repeatBox()->isChecked());
             EXPECT_EQ(stored(SettingsKeys::Repeat), "Y");
         }},
        {"start with the desktop", "Jalankan Lakri saat windows dimulai", [] {}, full, click(frame.startupBox()),
         [&] {
             EXPECT_FALSE(frame.startupBox()->isChecked());
             EXPECT_EQ(stored(SettingsKeys::Startup), "");
             EXPECT_FALSE(autostart.exists());
         }},
        {"start with the desktop off, read-only disk", "Jalankan Lakri saat windows dimulai",
         [&] { frame.startupBox()->setChecked(true); },
         [](DiskFaults& disk) { disk.fail(AtomicFile::Step::Remove, EROFS); }, click(frame.startupBox()),
         [&] {
             EXPECT_TRUE(frame.startupBox()->isChecked());
             EXPECT_EQ(stored(SettingsKeys::Startup), "Y");
             EXPECT_TRUE(autostart.exists());
         },
         EROFS},
        {"power-off unticked", "Shutdown komputer",
         [&] {
             frame.powerOffBox()->setChecked(true);
             frame.powerOffHourField()->setText(QStringLiteral("07"));
             frame.powerOffMinuteField()->setText(QStringLiteral("30"));
             QTest::mouseClick(frame.savePowerOffButton(), Qt::LeftButton);
         },
         full, click(frame.powerOffBox()),
         [&] {
             EXPECT_TRUE(frame.powerOffBox()->isChecked());
             EXPECT_EQ(stored(SettingsKeys::ShutD), "07:30");
         }},
        {"power-off time saved", "Shutdown komputer",
         [&] {
             frame.powerOffBox()->setChecked(true);
             frame.powerOffHourField()->setText(QStringLiteral("07"));
             frame.powerOffMinuteField()->setText(QStringLiteral("30"));
             QTest::mouseClick(frame.savePowerOffButton(), Qt::LeftButton);
             frame.powerOffHourField()->setText(QStringLiteral("9"));
             frame.powerOffMinuteField()->setText(QStringLiteral("15"));
         },
         full, click(frame.savePowerOffButton()),
         [&] {
             EXPECT_EQ(stored(SettingsKeys::ShutD), "07:30");
             EXPECT_EQ(frame.powerOffHourField()->text(), "07");
             EXPECT_EQ(frame.powerOffMinuteField()->text(), "30");
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from unticked boxes and a deleted settings file, so before works from
        // an empty store.
        for (QCheckBox* box : {frame.keepOnTopBox(), frame.repeatBox(), frame.powerOffBox(), frame.startupBox()})
            box->setChecked(false);
        QFile::remove(program.settings.filePath());
        c.before();
        // Cleared after before, so only calls made during act are counted.
        keepOnTop.clear();
        // Boxes shown so far, so the check below sees exactly one more.
        const qsizetype shown = program.boxes.shown().size();
        {
            // The fault lasts only for this scope; it is lifted before the checks read the store.
            DiskFaults disk;
            c.fail(disk);
            c.act();
        }
        ASSERT_EQ(program.boxes.shown().size(), shown + 1) << c.what;
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation) << c.what;
        EXPECT_EQ(box.title, "Pengaturan") << c.what;
        // The box text combines the option's caption with the errno, and must contain the system's
        // own error text.
        EXPECT_EQ(box.text, MessageBoxes::notStoredText(OptionsFrame::notStoredText(c.option), c.error)) << c.what;
        EXPECT_TRUE(box.text.contains(ErrorText::forSystemError(c.error))) << c.what;
        c.check();
    }
}

// Setting, changing or switching off the password on a disk that does not
// take it: the user is told, and the password that held before still holds.
TEST_F(OptionsFrameTest, APasswordThatCannotBeStoredIsToldAndTheOldOneStillHolds)
{
    // Sets "lama", then switches the gate off, so a hash exists while Pasw is "N".
    const AdminPassword password(program.registry);
    program.boxes.maskedAnswers.push_back({QStringLiteral("lama"), false});
    frame.passwordBox()->setChecked(true);
    frame.passwordBox()->setChecked(false); // the gate off, the hash of "lama" kept
    ASSERT_TRUE(password.matches(QStringLiteral("lama")));
    ASSERT_TRUE(program.boxes.shown().isEmpty());

    struct Case
    {
        const char* what;
        std::function<void(DiskFaults&)> fail;
    };
    const Case newPassword[] = {
        {"the hash is not stored", [](DiskFaults& disk) { disk.full(); }},
        // The hash is stored, the switch is not: the old hash is put back.
        {"the switch is not stored", [](DiskFaults& disk) { disk.fail(AtomicFile::Step::Write, ENOSPC, 2); }},
    };
    // Each case tries the new password "baru" under its fault. The box stays unticked, Pasw stays
    // "N", and only "lama" still matches.
    for (const Case& c : newPassword) {
        program.boxes.maskedAnswers.push_back({QStringLiteral("baru"), false});
        {
            DiskFaults disk;
            c.fail(disk);
            frame.passwordBox()->setChecked(true);
        }
        ASSERT_FALSE(program.boxes.shown().isEmpty()) << c.what;
        const BoxRequest& box = program.boxes.shown().last();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation) << c.what;
        EXPECT_EQ(box.title, "Administrator") << c.what;
        EXPECT_EQ(box.text, MessageBoxes::notStoredText(OptionsFrame::passwordNotStoredText(), ENOSPC)) << c.what;
        EXPECT_FALSE(frame.passwordBox()->isChecked()) << c.what;
        EXPECT_EQ(stored(SettingsKeys::Pasw), "N") << c.what;
        EXPECT_TRUE(password.matches(QStringLiteral("lama"))) << c.what;
        EXPECT_FALSE(password.matches(QStringLiteral("baru"))) << c.what;
    }
    // One box for each failed attempt.
    EXPECT_EQ(program.boxes.shown().size(), 2);

    // Switching the gate off: it stays on, with the password it had.
    program.boxes.maskedAnswers.push_back({QStringLiteral("lama"), false});
    // The gate is switched on again over a working disk, with the old password re-entered.
    frame.passwordBox()->setChecked(true);
    ASSERT_EQ(stored(SettingsKeys::Pasw), "Y");
    {
        DiskFaults disk;
        disk.full();
        // A click tries to untick while the disk is full.
        QTest::mouseClick(frame.passwordBox(), Qt::LeftButton);
    }
    ASSERT_EQ(program.boxes.shown().size(), 3);
    EXPECT_EQ(program.boxes.shown().last().text,
              MessageBoxes::notStoredText(OptionsFrame::passwordStillOnText(), ENOSPC));
    // The untick is undone: the box stays ticked, "Y" stays stored, and "lama" still opens the
    // gate.
    EXPECT_TRUE(frame.passwordBox()->isChecked());
    EXPECT_EQ(stored(SettingsKeys::Pasw), "Y");
    EXPECT_TRUE(password.matches(QStringLiteral("lama")));
}

TEST_F(OptionsFrameTest, PowerOffTimeIsStoredAsTwoDigitHoursAndMinutesOrRefused)
{
    const struct
    {
        const char* hour;
        const char* minute;
        // An empty optional means the pair must be refused.
        std::optional<const char*> stored;
    } cases[] = {
        {"07", "30", "07:30"}, {"7", "30", "07:30"},   {"0", "0", "00:00"}, {"23", "59", "23:59"},
        {"13", "5", "13:05"},  {" 9", "15 ", "09:15"}, {"24", "00", {}},    {"7", "60", {}},
        {"a", "10", {}},       {"", "30", {}},         {"7", "", {}},       {"", "", {}},
        {"007", "1", {}},      {"-1", "10", {}},       {"1:", "5", {}},     {"\u0667", "30", {}},
    };
    // Shown and active, so the focus check on refusal can be seen.
    showFrame();
    frame.powerOffBox()->setChecked(true);
    for (const auto& c : cases) {
        const QString hour = QString::fromUtf8(c.hour);
        const QString minute = QString::fromUtf8(c.minute);
        const std::string name = hour.toStdString() + "/" + minute.toStdString();
        // Seeded with "11:11" each round, so a refusal that wrote anything would show.
        program.settings.write(SettingsKeys::ShutD, QStringLiteral("11:11"));
        const int boxesBefore = int(program.boxes.shown().size());
        frame.powerOffHourField()->setText(hour);
        frame.powerOffMinuteField()->setText(minute);
        // Focus starts in the minute field, so a refusal that moves it to the hour field can be
        // seen.
        frame.powerOffMinuteField()->setFocus();
        QTest::mouseClick(frame.savePowerOffButton(), Qt::LeftButton);
        if (c.stored) {
            EXPECT_EQ(stored(SettingsKeys::ShutD), QString::fromLatin1(*c.stored)) << name;
            EXPECT_EQ(program.boxes.shown().size(), boxesBefore) << name;
            // PowerOffTime::fromFields must agree with what the frame stored.
            const std::optional<PowerOffTime> time = PowerOffTime::fromFields(hour, minute);
            ASSERT_TRUE(time) << name;
            EXPECT_EQ(time->stored(), QString::fromLatin1(*c.stored)) << name;
        } else {
            EXPECT_EQ(stored(SettingsKeys::ShutD), "11:11") << name << ": nothing stored";
            ASSERT_EQ(program.boxes.shown().size(), boxesBefore + 1) << name;
            const BoxRequest& box = program.boxes.shown().last();
            EXPECT_EQ(box.text, "Format jam ShutDown belum dilengkapi !");
            EXPECT_EQ(box.title, "Attention");
            EXPECT_EQ(box.icon, BoxIcon::Information);
            EXPECT_EQ(box.buttons, BoxButtons::Ok);
            // A refusal puts the focus in the hour field and keeps the typed text unchanged.
            EXPECT_TRUE(frame.powerOffHourField()->hasFocus()) << name;
            EXPECT_EQ(frame.powerOffHourField()->text(), hour) << "the typed text stays";
        }
    }
}

TEST_F(OptionsFrameTest, PowerOffOptionStoresZeroWhenUntickedAndSavesOnlyWhenTicked)
{
    // The fields are filled while the box is unticked, and Simpan is ignored.
    frame.powerOffHourField()->setText(QStringLiteral("07"));
    frame.powerOffMinuteField()->setText(QStringLiteral("30"));
    QTest::mouseClick(frame.savePowerOffButton(), Qt::LeftButton);
    EXPECT_TRUE(stored(SettingsKeys::ShutD).isEmpty()) << "Simpan does nothing while unticked";

    frame.powerOffBox()->setChecked(true);
    EXPECT_TRUE(stored(SettingsKeys::ShutD).isEmpty()) << "ticking alone stores nothing";
    QTest::mouseClick(frame.savePowerOffButton(), Qt::LeftButton);
    EXPECT_EQ(stored(SettingsKeys::ShutD), "07:30");

    frame.powerOffBox()->setChecked(false);
    // Unticking stores "0" at once, not an empty value, and shows no box.
    EXPECT_EQ(stored(SettingsKeys::ShutD), "0") << "unticking stores 0 at once";
    EXPECT_TRUE(program.boxes.shown().isEmpty());
}

TEST_F(OptionsFrameTest, TwoCharactersInTheHourMoveTheFocusToTheMinute)
{
    showFrame();
    frame.powerOffHourField()->setFocus();
    // After one character the focus stays; the second character moves it to the minute field.
    QTest::keyClick(frame.powerOffHourField(), Qt::Key_1);
    EXPECT_TRUE(frame.powerOffHourField()->hasFocus());
    QTest::keyClick(frame.powerOffHourField(), Qt::Key_3);
    EXPECT_TRUE(frame.powerOffMinuteField()->hasFocus());
    EXPECT_EQ(frame.powerOffHourField()->text(), "13");
}

// Opening the settings window ticks the boxes from the stored settings.
class OptionsLoadTest : public ::testing::Test
{
protected:
    // Skins are copied before any SettingsWindow is opened here.
    void SetUp() override { program.copyBuiltSkins(); }
    std::unique_ptr<SettingsWindow> open()
    {
        // Each window gets the recording lambda as its keep-on-top hook.
        return std::make_unique<SettingsWindow>(program.services, nullptr, [this](bool on) { keepOnTop.append(on); });
    }
    TestProgram program;
    QList<bool> keepOnTop;
};

TEST_F(OptionsLoadTest, StoredOptionsTickTheirBoxes)
{
    program.settings.write(SettingsKeys::Repeat, QStringLiteral("Y"));
    program.settings.write(SettingsKeys::Startup, QStringLiteral("Y"));
    // Stored by another version in another letter case.
    program.settings.write(SettingKey(QStringLiteral("topmost"), SettingsSchema::kOff, SettingsSchema::switchValue),
                           QStringLiteral("Y"));
    // A stored time ticks the power-off box and splits into "07" and "05".
    program.settings.write(SettingsKeys::ShutD, QStringLiteral("07:05"));
    const auto window = open();
    OptionsFrame* options = window->options();
    EXPECT_TRUE(options->repeatBox()->isChecked());
    EXPECT_TRUE(options->startupBox()->isChecked());
    EXPECT_TRUE(options->keepOnTopBox()->isChecked());
    EXPECT_TRUE(options->powerOffBox()->isChecked());
    EXPECT_EQ(options->powerOffHourField()->text(), "07");
    EXPECT_EQ(options->powerOffMinuteField()->text(), "05");
    EXPECT_EQ(keepOnTop, QList<bool>({true, true})) << "by the box's reaction, then once more";
    // Ticking Check5 ran its reaction: the entry is written again for this program.
    EXPECT_TRUE(XdgAutostartEntry(XdgAutostartEntry::defaultFilePath()).exists());
    // Pasw was never stored, so loading asks for no password.
    EXPECT_TRUE(program.boxes.asked.isEmpty());
}

TEST_F(OptionsLoadTest, AnEmptyStoreTicksNothingWritesNothingAndTakesTheClockOffTheTop)
{
    // An absent ShutD and the "0" that unticking stores must both load as unticked, with empty
    // fields.
    for (const char* shutD : {"", "0"}) {
        if (*shutD)
            program.settings.write(SettingsKeys::ShutD, QString::fromLatin1(shutD));
        keepOnTop.clear();
        const auto window = open();
        OptionsFrame* options = window->options();
        for (QCheckBox* box : {options->keepOnTopBox(), options->repeatBox(), options->passwordBox(),
                               options->powerOffBox(), options->startupBox()})
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_TRUE(options->powerOffHourField()->text().isEmpty());
        EXPECT_TRUE(options->powerOffMinuteField()->text().isEmpty());
        // Loading calls the hook once with false, even though nothing was stored.
        EXPECT_EQ(keepOnTop, QList<bool>({false}));
        for (const SettingKey* key :
             {&SettingsKeys::TopMost, &SettingsKeys::Repeat, &SettingsKeys::Startup, &SettingsKeys::Pasw})
            EXPECT_TRUE(program.settings.storedText(*key).isEmpty()) << key->name().toStdString();
        // Loading leaves ShutD as it found it: absent or "0".
        EXPECT_EQ(program.settings.storedText(SettingsKeys::ShutD), QString::fromLatin1(shutD));
    }
    EXPECT_FALSE(XdgAutostartEntry(XdgAutostartEntry::defaultFilePath()).exists());
}

TEST_F(OptionsLoadTest, TheOpenerHandsKeepOnTopToEveryWindowItOpens)
{
    SettingsOpener opener(program.services, nullptr);
    // The hook is set before open, so the window it opens receives it.
    opener.setKeepOnTop([this](bool on) { keepOnTop.append(on); });
    opener.open(false);
    ASSERT_NE(opener.openWindow(), nullptr);
    // Loading the window calls the hook with false.
    EXPECT_EQ(keepOnTop, QList<bool>({false})) << "the load takes the clock off the top";
    QTest::mouseClick(opener.openWindow()->options()->keepOnTopBox(), Qt::LeftButton);
    // A click in the opened window reaches the same hook.
    EXPECT_EQ(keepOnTop, QList<bool>({false, true}));
    opener.openWindow()->close();
}

} // namespace
