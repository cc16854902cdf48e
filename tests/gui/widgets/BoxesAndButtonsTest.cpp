// The real boxes: above a clock kept on top, with the default answer asked for;
// and Enter on a focused button presses it, everywhere in the program.
#include "support/Eventually.h"
#include "widgets/EnterPressesButton.h"
#include "widgets/MaskedInputBox.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowHints.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `inspect` on the modal box the next call opens; `inspect` must close it.
class WhileOpen
{
public:
    explicit WhileOpen(std::function<void(QWidget*)> inspect) : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->isVisible())
                return;
            m_timer.stop();
            seen = true;
            m_inspect(box);
        });
        m_timer.start();
    }
    bool seen = false;

private:
    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
};

// Gives the open box the input, as a window manager does; closes it when that fails.
bool takesInput(QWidget* box)
{
    QApplication::setActiveWindow(box);
    if (eventually([] { return QApplication::focusWidget() != nullptr; }))
        return true;
    ADD_FAILURE() << "the box never took the input";
    static_cast<QDialog*>(box)->reject();
    return false;
}

// Every kind of box the service opens, each closed at once; whether each stayed on top.
QList<bool> boxesOnTop(QtMessageBoxes& boxes)
{
    QList<bool> onTop;
    const auto closeNoting = [&](QWidget* box) {
        onTop << box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        static_cast<QDialog*>(box)->reject();
    };
    {
        WhileOpen open(closeNoting);
        boxes.show({BoxIcon::Stop, BoxButtons::Ok, {}, QStringLiteral("Lakri sudah berjalan")});
        EXPECT_TRUE(open.seen);
    }
    {
        WhileOpen open(closeNoting);
        boxes.confirm(QStringLiteral("Hapus data PULANG ?"));
        EXPECT_TRUE(open.seen);
    }
    {
        WhileOpen open(closeNoting);
        EXPECT_TRUE(boxes
                        .askMasked({QStringLiteral("Masukkan password"),
                                    QStringLiteral("Administrator"),
                                    {},
                                    QStringLiteral("X"),
                                    15,
                                    false})
                        .cancelled);
        EXPECT_TRUE(open.seen);
    }
    {
        WhileOpen open(closeNoting);
        EXPECT_TRUE(boxes
                        .chooseFile({FileRequest::Mode::Open, QStringLiteral("Cari Bunyi Bel"), QDir::tempPath(),
                                     QStringLiteral("Music Files (*.mp3)")})
                        .isEmpty());
        EXPECT_TRUE(open.seen);
    }
    return onTop;
}

TEST(MessageBoxesTest, EveryBoxStaysAboveTheClockWhileTheClockIsKeptOnTop)
{
    DesktopWindowHints hints;
    QtMessageBoxes boxes;
    const QList<bool> all(4, true);
    const QList<bool> none(4, false);

    // A start without a clock of its own (a second start): its box may open under the running copy's clock.
    EXPECT_EQ(boxesOnTop(boxes), all);

    QWidget clock(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    boxes.setOwner(&clock);
    EXPECT_EQ(boxesOnTop(boxes), none) << "a clock among the other windows leaves the boxes there too";
    hints.keepAbove(&clock, true); // before the clock's window exists
    EXPECT_EQ(boxesOnTop(boxes), all);
    clock.show();
    ASSERT_NE(clock.windowHandle(), nullptr);
    hints.keepAbove(&clock, false); // and afterwards, as the option is switched
    EXPECT_EQ(boxesOnTop(boxes), none);
    hints.keepAbove(&clock, true);
    EXPECT_EQ(boxesOnTop(boxes), all);
}

TEST(MessageBoxesTest, AQuestionOpensOnItsDefaultAnswerAndEnterGivesIt)
{
    EnterPressesButton enter;
    QtMessageBoxes boxes;
    struct Case
    {
        BoxAnswer asked;
        int tabs; // Tab presses before Enter
        bool yes;
    };
    const Case cases[] = {
        {BoxAnswer::No, 0, false}, // Enter at once: the default
        {BoxAnswer::Yes, 0, true},
        {BoxAnswer::No, 1, true}, // the focus moved to Yes: Enter presses Yes
    };
    for (const Case& c : cases) {
        bool opensOnNo = false;
        WhileOpen open([&](QWidget* box) {
            if (!takesInput(box))
                return;
            auto* message = static_cast<QMessageBox*>(box);
            opensOnNo = message->defaultButton() == message->button(QMessageBox::No) &&
                        QApplication::focusWidget() == message->button(QMessageBox::No);
            for (int i = 0; i < c.tabs; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(boxes.confirm(QStringLiteral("Data belum disimpan. Tutup tanpa menyimpan?"), c.asked), c.yes)
            << int(c.asked) << ' ' << c.tabs;
        EXPECT_TRUE(open.seen);
        EXPECT_EQ(opensOnNo, c.asked == BoxAnswer::No);
    }
}

// A window with two buttons and a field, as the program's frames have them.
struct ButtonWindow
{
    ButtonWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        for (QPushButton* button : {first, second}) {
            button->setAutoDefault(false);
            layout->addWidget(button);
        }
        layout->addWidget(field);
        QObject::connect(first, &QPushButton::clicked, [this] { ++firstPressed; });
        QObject::connect(second, &QPushButton::clicked, [this] { ++secondPressed; });
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QWidget window;
    QPushButton* first = new QPushButton(QStringLiteral("&Simpan"), &window);
    QPushButton* second = new QPushButton(QStringLiteral("&Tutup"), &window);
    QLineEdit* field = new QLineEdit(&window);
    int firstPressed = 0;
    int secondPressed = 0;
};

TEST(EnterPressesButtonTest, EnterOrKeypadEnterPressesTheFocusedButtonOnce)
{
    EnterPressesButton enter;
    ButtonWindow shown;
    shown.first->setFocus();
    ASSERT_TRUE(eventually([&] { return shown.first->hasFocus(); }));

    struct Case
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int presses;
    };
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"a held Enter repeating", Qt::Key_Return, Qt::NoModifier, true, 0},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, false, 0},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, false, 0},
        {"Space, as before", Qt::Key_Space, Qt::NoModifier, false, 1},
    };
    for (const Case& c : cases) {
        const int before = shown.firstPressed;
        if (c.autoRepeat) {
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString(), true);
            QApplication::sendEvent(shown.first, &press);
        } else {
            QTest::keyClick(shown.first, c.key, c.modifiers);
        }
        EXPECT_EQ(shown.firstPressed - before, c.presses) << c.what;
        EXPECT_EQ(shown.secondPressed, 0) << c.what;
    }

    // Only the focused button: Enter in the field presses none, nor does it reach a disabled one.
    shown.field->setFocus();
    ASSERT_TRUE(eventually([&] { return shown.field->hasFocus(); }));
    const int before = shown.firstPressed;
    QTest::keyClick(shown.field, Qt::Key_Return);
    EXPECT_EQ(shown.firstPressed, before);
    shown.second->setFocus();
    ASSERT_TRUE(eventually([&] { return shown.second->hasFocus(); }));
    QTest::keyClick(shown.second, Qt::Key_Return);
    EXPECT_EQ(shown.secondPressed, 1);
    shown.second->setEnabled(false);
    QTest::keyClick(shown.second, Qt::Key_Return);
    EXPECT_EQ(shown.secondPressed, 1);
}

TEST(EnterPressesButtonTest, ADialogKeepsItsDefaultButtonForEnterElsewhere)
{
    EnterPressesButton enter;
    MaskedInputBox box(QStringLiteral("Masukkan password yang berlaku..."), QStringLiteral("Administrator"), {},
                       QStringLiteral("X"), 15, false);
    QString answer = QStringLiteral("-");
    WhileOpen open([&](QWidget*) {
        QTest::keyClicks(box.field(), QStringLiteral("Rahasia9"));
        QTest::keyClick(box.field(), Qt::Key_Return); // in the field: the box's OK
    });
    const MaskedAnswer typed = box.ask();
    EXPECT_TRUE(open.seen);
    EXPECT_FALSE(typed.cancelled);
    EXPECT_EQ(typed.text, "Rahasia9");

    // The focus on Cancel: Enter presses Cancel, not the default OK.
    WhileOpen cancel([&](QWidget* opened) {
        if (!takesInput(opened))
            return;
        QPushButton* cancelButton = box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        cancelButton->setFocus();
        QTest::keyClick(cancelButton, Qt::Key_Return);
    });
    EXPECT_TRUE(box.ask().cancelled);
    EXPECT_TRUE(cancel.seen);
}

} // namespace
