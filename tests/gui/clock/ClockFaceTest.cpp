/*
 * Tests the clock window and its parts: hand lines worked out from a time, a window mask cut from
 * a drawn picture, the rounding of picture sizes, and a whole ClockWindow built on a TestProgram.
 * The fixture copies the built skins, opens the schedule and fixes the test clock before any
 * window exists. open() gives one bell beat and then stops the service, so each later beat comes
 * from the test. The window's behaviour is read back through its menu actions, its mask and
 * position, the stored settings and the recorded window hints, with Twips converting between
 * stored positions and pixels.
 */
#include "bell/BellService.h"
#include "clock/ClockHands.h"
#include "clock/ClockPicture.h"
#include "clock/ClockWindow.h"
#include "clock/SkinGeometry.h"
#include "clock/SkinOutline.h"
#include "clock/WindowShape.h"
#include "menu/MenuForm.h"
#include "shell/SettingsKeys.h"
#include "support/Eventually.h"
#include "support/TestProgram.h"
#include "widgets/Twips.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The four ways a hand can point on screen, where y grows downward, so Up means a negative dy.
enum class Direction
{
    Up,
    Right,
    Down,
    Left
};

// Classifies a hand by its larger axis: a vertical hand from the centre with dx 0 and dy -270
// gives Up. When |dx| equals |dy| the vertical branch wins.
Direction pointing(const HandLine& line)
{
    const double dx = line.x2 - line.x1, dy = line.y2 - line.y1;
    if (std::abs(dx) > std::abs(dy))
        return dx > 0 ? Direction::Right : Direction::Left;
    return dy > 0 ? Direction::Down : Direction::Up;
}

// The hour hand is read on a 12-hour face, so 3:00 and 15:00 both point Right. Seconds 15, 30 and
// 45 give Right, Down and Left.
TEST(ClockHandsTest, PointWhereTheTimeSays)
{
    struct Case
    {
        QTime time;
        Direction hour, minute, second;
    };
    const QList<Case> cases = {
        {QTime(3, 0, 15), Direction::Right, Direction::Up, Direction::Right},
        {QTime(15, 0, 30), Direction::Right, Direction::Up, Direction::Down},
        {QTime(12, 0, 45), Direction::Up, Direction::Up, Direction::Left},
        {QTime(0, 0, 0), Direction::Up, Direction::Up, Direction::Up},
        {QTime(15, 59, 0), Direction::Right, Direction::Up, Direction::Up}, // the hour hand waits for the hour
        {QTime(9, 15, 0), Direction::Left, Direction::Right, Direction::Up},
    };
    for (const Case& c : cases) {
        ClockHands hands;
        hands.moveTo(c.time);
        // The time text tags each failing expectation, so a failure names the case it came from.
        const std::string at = c.time.toString().toStdString();
        EXPECT_EQ(pointing(hands.hour()), c.hour) << at;
        EXPECT_EQ(pointing(hands.minute()), c.minute) << at;
        EXPECT_EQ(pointing(hands.second()), c.second) << at;
    }
}

// The lengths are taken before any move and compared again after a full day of one-second moves,
// so drift from repeated rotation would show beyond the 1e-6 tolerance.
TEST(ClockHandsTest, KeepTheirDesignLengthsOverAFullDayOfTicks)
{
    ClockHands hands;
    const double hour = hands.hour().length(), minute = hands.minute().length(), second = hands.second().length();
    EXPECT_DOUBLE_EQ(hour, 270);
    EXPECT_NEAR(minute, 345.3, 0.05);
    EXPECT_DOUBLE_EQ(second, 390);
    // 86400 moves, one for each second from 00:00:00 to 23:59:59.
    for (int s = 0; s < 86400; ++s)
        hands.moveTo(QTime(0, 0).addSecs(s));
    EXPECT_NEAR(hands.hour().length(), hour, 1e-6);
    EXPECT_NEAR(hands.minute().length(), minute, 1e-6);
    EXPECT_NEAR(hands.second().length(), second, 1e-6);
    EXPECT_EQ(hands.hour().x1, 630);
    EXPECT_EQ(hands.hour().widthPixels, 3);
    EXPECT_EQ(hands.second().colour, QColor(Qt::red));
}

// Column 0 and row 0 stay magenta, the face fills x 1..5 and y 1..3, and (3,2) is set back to
// magenta as a hole inside the face.
TEST(WindowShapeTest, CutsEveryPixelOfTheCornerColourWhereverItIs)
{
    // A bitmap: key-coloured corner, a face, and a key-coloured hole in the face.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 6; ++x)
            picture.setPixel(x, y, qRgb(10, 20, 30));
    picture.setPixel(3, 2, QColor(Qt::magenta).rgb());
    // A 6 by 4 scan covers the whole picture, so every pixel is judged by its colour alone.
    const QRegion shape = WindowShape::fromPicture(picture, 6, 4);
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(5, 0)));
    EXPECT_TRUE(shape.contains(QPoint(1, 1)));
    EXPECT_TRUE(shape.contains(QPoint(5, 3)));
    EXPECT_FALSE(shape.contains(QPoint(3, 2))) << "a key-coloured pixel inside the face is cut too";
    EXPECT_TRUE(shape.contains(QPoint(4, 2)));
    // Only the scanned area counts, and pixels beyond the picture are cut.
    EXPECT_FALSE(WindowShape::fromPicture(picture, 3, 4).contains(QPoint(4, 1)));
    // A null picture yields an empty region, not a full rectangle.
    EXPECT_TRUE(WindowShape::fromPicture(QImage(), 6, 4).isEmpty());
}

// The icon is transparent except for an opaque 4 by 4 block at (2,2).
TEST(WindowShapeTest, TransparentIconCornersCutToTheBackground)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            icon.setPixel(x, y, qRgba(0, 0, 255, 255));
    ClockHands hands;
    // Drawing replaces transparent pixels with kPictureBackground, so the cut keeps only the
    // opaque block, QRegion(2, 2, 4, 4).
    ClockPicture picture(hands, 15, QSize(8, 8));
    picture.setPicture(icon);
    EXPECT_EQ(picture.drawnImage().pixelColor(0, 0), SkinGeometry::kPictureBackground);
    const QRegion shape = WindowShape::fromPicture(picture.drawnImage(), 8, 8);
    EXPECT_EQ(shape, QRegion(2, 2, 4, 4));
}

// The first argument is divided by the second: 1245/15 = 83 exactly, 25/10 = 2.5 rounds to 2, and
// 35/10 = 3.5 rounds to 4, always the even neighbour.
TEST(WindowShapeTest, RoundsPictureSizeHalvesToEven)
{
    EXPECT_EQ(WindowShape::pixelsRoundedToEven(1245, 15), 83);
    EXPECT_EQ(WindowShape::pixelsRoundedToEven(1275, 15), 85);
    EXPECT_EQ(WindowShape::pixelsRoundedToEven(25, 10), 2);
    EXPECT_EQ(WindowShape::pixelsRoundedToEven(35, 10), 4);
}

// A new TestProgram and BellService are built for each test, so settings, copied skins and the
// clock never carry over from one test to the next.
class ClockWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.copyBuiltSkins();
        program.openSchedule();
        program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)));
    }
    // The window is built before start(), and the single beat that start() gives is what leaves
    // lblTime showing the fixed time in the first test. stop() leaves every later tick to
    // bells.beat() in the test.
    std::unique_ptr<ClockWindow> open()
    {
        auto window = std::make_unique<ClockWindow>(program.services, bells);
        bells.start(); // the first beat, as at start-up; the test gives the others
        bells.stop();
        return window;
    }
    // A press or move reports the given button as held, and a release reports none held, as a real
    // release does. sendEvent delivers the event before it returns.
    static void send(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Reads the check marks of the three skin actions by their names. The tests expect exactly one
    // of them to be checked.
    QStringList checkedSkins(ClockWindow& window)
    {
        QStringList checked;
        for (const char* skin : {"Aqua", "Digital", "Matrix"})
            if (window.menu().action(QString::fromLatin1(skin))->isChecked())
                checked << QString::fromLatin1(skin);
        return checked;
    }

    // Members are built in the order they are declared, and bells uses program.services, so
    // program must stay declared first.
    TestProgram program;
    BellService bells{program.services};
};

TEST_F(ClockWindowTest, EmptySettingsGiveTheAquaSkinAtTheDesignPlaceAndWriteNothing)
{
    auto window = open();
    // Design positions are kept in twips, and Twips for the window's screen turns them into
    // pixels.
    const Twips twips = Twips::forScreen(window->screen());
    EXPECT_EQ(window->pos(), twips.toPixels(ClockWindow::kDesignLeft, ClockWindow::kDesignTop));
    EXPECT_EQ(checkedSkins(*window), QStringList({"Aqua"}));
    EXPECT_TRUE(window->picture().hasPicture());
    // These are the same 83 and 85 that pixelsRoundedToEven gives for 1245 and 1275 at 15.
    EXPECT_EQ(window->picture().size(), QSize(83, 85));
    // Cut to the face: corners gone, the centre kept.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(window->mask().contains(QPoint(100, 40))) << "nothing outside the picture stays";
    EXPECT_TRUE(window->mask().contains(QPoint(42, 42)));
    // With no TopMost setting, the keep-above hint is set once, and set off.
    EXPECT_EQ(program.hints.keepAboveCalls, QList<bool>({false}));
    // Reading defaults must not create the settings file.
    EXPECT_FALSE(QFile::exists(program.settings.filePath()));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblTime"))->text(), "10:00:00");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblDay"))->text(), "Senin");
}

// The common outline every face is drawn in, as the window's shape.
QRegion commonOutline()
{
    // Adds one 1 by 1 rect for each covered pixel of the design-size area, and QRegion merges them
    // into the outline.
    QRegion region;
    for (int y = 0; y < SkinGeometry::kPictureHeight; ++y)
        for (int x = 0; x < SkinGeometry::kPictureWidth; ++x)
            if (SkinOutline::covers(x, y))
                region += QRect(x, y, 1, 1);
    return region;
}

// Each case gives the stored skin name, a skin file removed beforehand, the picture expected and
// the menu entry expected to be checked. Names match regardless of letter case, an empty or
// unknown name falls back to Aqua, and a missing file gives the plain face while keeping the menu
// mark.
TEST_F(ClockWindowTest, AnyStoredSkinNameOrAMissingPictureStillShowsAFaceInTheCommonOutline)
{
    struct Case
    {
        const char* stored;
        const char* removedFile; // from the program's Skins folder
        const char* face;        // the skin whose picture shows; "" for the plain face
        const char* marked;
    };
    const Case cases[] = {
        {"Aqua", nullptr, "aqua.ico", "Aqua"},       {"aqua", nullptr, "aqua.ico", "Aqua"},
        {"MATRIX", nullptr, "matrix.ico", "Matrix"}, {"digital", nullptr, "DCClock.bmp", "Digital"},
        {"", nullptr, "aqua.ico", "Aqua"},           {"Kayu", nullptr, "aqua.ico", "Aqua"},
        {"Digital", "DCClock.bmp", "", "Digital"},   {"", "aqua.ico", "", "Aqua"},
    };
    const QRegion outline = commonOutline();
    for (const Case& c : cases) {
        // The skins are copied again every round, so a file removed in an earlier case is back.
        program.copyBuiltSkins();
        if (c.removedFile) {
            ASSERT_TRUE(QFile::remove(program.dir() + QStringLiteral("/Skins/") + QString::fromLatin1(c.removedFile)));
        }
        program.settings.write(SettingsKeys::Skins, QString::fromLatin1(c.stored));
        auto window = open();
        const std::string at = std::string("\"") + c.stored + "\"" + (c.removedFile ? " without its file" : "");

        EXPECT_EQ(checkedSkins(*window), QStringList({QString::fromLatin1(c.marked)})) << at;
        // The expected face is drawn separately with the window's own hands and size, so comparing
        // the images checks only which picture was used.
        ClockPicture expected(window->hands(), 15, window->picture().size());
        const QString face = QString::fromLatin1(c.face);
        expected.setPicture(face.isEmpty() ? QImage() : QImage(program.dir() + QStringLiteral("/Skins/") + face));
        EXPECT_EQ(window->picture().hasPicture(), !face.isEmpty()) << at;
        EXPECT_EQ(window->picture().drawnImage(), expected.drawnImage()) << at;
        EXPECT_EQ(window->mask(), outline) << at << ": the face is cut to the common outline";
    }
}

// Each shipped skin is drawn at the design size on its own and cut, and each cut must equal the
// outline built from SkinOutline.
TEST_F(ClockWindowTest, EveryFaceFitsTheOutlineCutForAnyOther)
{
    // The outline is cut once at start-up; a skin chosen later shows in it
    // without background slivers and without clipped edges.
    const QRegion outline = commonOutline();
    for (const QString& file :
         {QStringLiteral("aqua.ico"), QStringLiteral("matrix.ico"), QStringLiteral("DCClock.bmp")}) {
        ClockHands hands;
        ClockPicture picture(hands, 15, QSize(SkinGeometry::kPictureWidth, SkinGeometry::kPictureHeight));
        picture.setPicture(QImage(program.dir() + QStringLiteral("/Skins/") + file));
        ASSERT_TRUE(picture.hasPicture()) << file.toStdString();
        EXPECT_EQ(WindowShape::fromPicture(picture.drawnImage(), picture.width(), picture.height()), outline)
            << file.toStdString();
    }
}

TEST_F(ClockWindowTest, SkinCommandsWriteTheSettingMarkOneEntryAndKeepTheOutline)
{
    auto window = open();
    // The mask is taken from the first window, so the later comparisons show that changing the
    // skin and opening again keep it unchanged.
    const QRegion outline = window->mask();
    const QImage aqua = window->picture().drawnImage();
    window->menu().action(QStringLiteral("Matrix"))->trigger();
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Skins), "Matrix");
    EXPECT_EQ(checkedSkins(*window), QStringList({"Matrix"}));
    EXPECT_NE(window->picture().drawnImage(), aqua);
    EXPECT_EQ(window->mask(), outline) << "the outline changes only at the next start";

    // Choosing the skin that is already shown must still leave exactly one entry checked.
    window->menu().action(QStringLiteral("Matrix"))->trigger(); // the same skin again
    EXPECT_EQ(checkedSkins(*window), QStringList({"Matrix"}));
    window->menu().action(QStringLiteral("Digital"))->trigger();
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Skins), "Digital");
    EXPECT_EQ(checkedSkins(*window), QStringList({"Digital"}));

    // The second window reads the Digital skin that was stored, not the one the fixture started
    // with.
    auto next = open();
    EXPECT_EQ(checkedSkins(*next), QStringList({"Digital"}));
    EXPECT_EQ(next->mask(), outline) << "every face has the same outline";
}

TEST_F(ClockWindowTest, DraggingByFaceOrTextMovesTheWindowAndTheNextStartOpensThere)
{
    auto window = open();
    const QPoint start = window->pos();
    // Each grip drags 20 px right and 10 px down, so after the three grips the window sits at
    // start plus (60, 30).
    for (const char* grip : {"pic", "lblTime", "lblDay"}) {
        QWidget* element = window->findChild<QWidget*>(QString::fromLatin1(grip));
        ASSERT_NE(element, nullptr) << grip;
        const QPoint before = window->pos();
        send(element, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
        send(element, QEvent::MouseMove, Qt::LeftButton, QPoint(25, 15)); // 20 px right, 10 px down
        send(element, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(25, 15));
        EXPECT_EQ(window->pos(), before + QPoint(20, 10)) << grip;
        // This move carries no button after the release, so the window must stay where it is.
        send(element, QEvent::MouseMove, Qt::NoButton, QPoint(60, 60)); // released: no more dragging
        EXPECT_EQ(window->pos(), before + QPoint(20, 10)) << grip;
    }
    const Twips twips = Twips::forScreen(window->screen());
    EXPECT_EQ(window->pos(), start + QPoint(60, 30));
    // The position is stored in twips, converted back from pixels, and the next window opens on
    // the same pixels.
    EXPECT_EQ(program.settings.storedText(SettingsKeys::X), QString::number(twips.fromPixels(window->pos().x())));
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Y), QString::number(twips.fromPixels(window->pos().y())));
    auto next = open();
    EXPECT_EQ(next->pos(), window->pos());
}

// "7,5" is not read as a number, so X falls back to kDesignLeft while the valid Y of 1500 is still
// used.
TEST_F(ClockWindowTest, PositionSettingsThatAreNoNumbersAreIgnored)
{
    program.settings.write(SettingsKeys::X, QStringLiteral("7,5"));
    program.settings.write(SettingsKeys::Y, QStringLiteral("1500"));
    auto window = open();
    const Twips twips = Twips::forScreen(window->screen());
    EXPECT_EQ(window->pos(), QPoint(twips.toPixels(ClockWindow::kDesignLeft), twips.toPixels(1500)));
}

// The saved place is far right of and above the primary screen's available area. The window is
// pulled in with its right edge on the area's right edge and its top on the area's top.
TEST_F(ClockWindowTest, ASavedPlaceOffTheScreensShowsTheClockOnOneAndKeepsTheSavedPlace)
{
    // Dragged there on a larger screen, or onto a monitor since removed.
    program.settings.write(SettingsKeys::X, QStringLiteral("90000"));
    program.settings.write(SettingsKeys::Y, QStringLiteral("-3000"));
    auto window = open();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(area.contains(window->frameGeometry())) << "fully visible";
    EXPECT_EQ(window->frameGeometry().right(), area.right()) << "moved the shortest way";
    EXPECT_EQ(window->y(), area.top());
    EXPECT_EQ(program.settings.storedText(SettingsKeys::X), "90000") << "the saved place is the user's";
    EXPECT_EQ(program.settings.storedText(SettingsKeys::Y), "-3000");

    // When the screens change, the clock goes where it was saved if that can be seen now, else onto a screen.
    const Twips twips = Twips::forScreen(window->screen());
    // New values are written before the signal, so the result shows the saved place being read
    // again each time the screens change.
    program.settings.write(SettingsKeys::X, QStringLiteral("1500"));
    program.settings.write(SettingsKeys::Y, QStringLiteral("750"));
    emit screen->availableGeometryChanged(area);
    // eventually polls, because the move may happen after the signal has been handled.
    EXPECT_TRUE(eventually([&] { return window->pos() == twips.toPixels(1500, 750); }));
    window->move(-5000, 40); // as a window manager might leave it when a monitor goes
    emit qGuiApp->screenRemoved(screen);
    EXPECT_TRUE(eventually([&] { return window->pos() == twips.toPixels(1500, 750); }));
    program.settings.write(SettingsKeys::X, QStringLiteral("-90000"));
    emit screen->availableGeometryChanged(area);
    // X -90000 lies off the left edge, so the window goes to area.left() while the Y of 750 twips
    // still applies.
    EXPECT_TRUE(eventually([&] { return window->pos() == QPoint(area.left(), twips.toPixels(750)); }));
    EXPECT_EQ(program.settings.storedText(SettingsKeys::X), "-90000");
}

// The popup check runs from a zero-delay timer. Because popped is already true once the press has
// been sent, the timer fires while the press is still being handled, and closing the popup lets
// that send return.
TEST_F(ClockWindowTest, RightButtonPopsUpTheMenuWithoutDraggingAndMiddleDoesNothing)
{
    auto window = open();
    QWidget* pic = window->findChild<QWidget*>(QStringLiteral("pic"));
    bool popped = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popped = popup->objectName() == QLatin1String("mnuFile");
            popup->close();
        }
    });
    const QPoint before = window->pos();
    send(pic, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    EXPECT_TRUE(popped);
    // The right-button move and the middle-button press and move must leave the position
    // unchanged.
    send(pic, QEvent::MouseMove, Qt::RightButton, QPoint(40, 40));
    send(pic, QEvent::MouseButtonPress, Qt::MiddleButton, QPoint(5, 5));
    send(pic, QEvent::MouseMove, Qt::MiddleButton, QPoint(40, 40));
    EXPECT_EQ(window->pos(), before);
}

TEST_F(ClockWindowTest, HidesOnActivationWhenMinmzIsOn)
{
    auto window = open();
    window->show();
    // The same activation is sent twice, and only the second, after Minmz is set to "Y", hides the
    // window. The setting is read when the event arrives, not when the window is built.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_TRUE(window->isVisible());
    program.settings.write(SettingsKeys::Minmz, QStringLiteral("Y"));
    QApplication::sendEvent(window.get(), &activate);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ClockWindowTest, KeepOnTopFollowsTheSetting)
{
    // The hint calls are recorded by the program's hint recorder. With TopMost "Y", keep-above is
    // set exactly once, and showing the window sets skip-taskbar at least once.
    program.settings.write(SettingsKeys::TopMost, QStringLiteral("Y"));
    auto window = open();
    EXPECT_EQ(program.hints.keepAboveCalls, QList<bool>({true}));
    window->show();
    QApplication::processEvents();
    EXPECT_GE(program.hints.skipTaskbarCalls, 1);
}

TEST_F(ClockWindowTest, TickShowsDateAndTimeInTheMenu)
{
    auto window = open();
    // The clock is moved and one beat is given by hand. The menu shows the date as day/month/year
    // and the time with dots, and at minute 15 the minute hand points Right.
    program.clock.set(QDateTime(QDate(2026, 12, 15), QTime(7, 15, 9)));
    bells.beat();
    EXPECT_EQ(window->menu().action(QStringLiteral("Date"))->text(), "Date: 15/12/2026");
    EXPECT_EQ(window->menu().action(QStringLiteral("Time"))->text(), "Time: 07.15.09");
    EXPECT_EQ(pointing(window->hands().minute()), Direction::Right);
}

} // namespace
