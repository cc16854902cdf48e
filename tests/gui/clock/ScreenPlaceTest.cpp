// Where the clock goes when its saved place is off the screens now connected.
#include "clock/ScreenPlace.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

namespace {

TEST(ScreenPlaceTest, AWindowOffEveryScreenComesFullyOntoTheNearest)
{
    const QSize clock(115, 88);
    const QRect laptop(0, 0, 1366, 740);       // 768 less a 28-pixel panel
    const QRect small(0, 0, 1024, 768);        // the smaller screen it was moved to
    const QRect second(1366, 0, 1920, 1080);   // a monitor to the right of the laptop
    const QRect above(200, -1024, 1280, 1024); // a monitor above, not lined up
    const QRect beside(1400, 100, 800, 600);   // right of the laptop with a gap between
    const QRect tiny(0, 0, 100, 60);           // a screen smaller than the clock
    struct Case
    {
        const char* what;
        QPoint saved;
        QList<QRect> areas;
        QPoint shown;
    };
    const Case cases[] = {
        {"inside: stays", {377, 12}, {laptop}, {377, 12}},
        {"touching every edge: stays", {1366 - 115, 740 - 88}, {laptop}, {1366 - 115, 740 - 88}},
        {"saved on a larger screen", {1800, 1000}, {small}, {1024 - 115, 768 - 88}},
        {"one pixel over the right edge", {1252, 300}, {laptop}, {1251, 300}},
        {"half under the bottom panel", {600, 700}, {laptop}, {600, 740 - 88}},
        {"left and above the desktop", {-300, -40}, {laptop}, {0, 0}},
        {"far away", {100000, 100000}, {laptop}, {1366 - 115, 740 - 88}},
        {"on the monitor since removed", {2500, 400}, {laptop}, {1366 - 115, 400}},
        {"still on the second monitor", {2500, 400}, {laptop, second}, {2500, 400}},
        {"across two monitors, fully seen: stays", {1330, 50}, {laptop, second}, {1330, 50}},
        {"across two monitors, partly under the laptop's bottom: onto the one holding more of it",
         {1300, 700},
         {laptop, second},
         {1366, 700}},
        {"across two monitors, more on the laptop", {1260, 700}, {laptop, second}, {1366 - 115, 740 - 88}},
        {"off both, nearest to the one above", {300, -1200}, {laptop, above}, {300, -1024}},
        {"partly on a screen with a gap beside it", {1370, 650}, {laptop, beside}, {1400, 700 - 88}},
        {"off both, nearest by its centre", {1367, -200}, {laptop, beside}, {1366 - 115, 0}},
        {"larger than the screen: its corner on it", {50, 30}, {tiny}, {0, 0}},
        {"no screen at all: where it is", {50, 30}, {}, {50, 30}},
        {"an empty area counts for nothing", {2000, 30}, {QRect(), laptop}, {1366 - 115, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPlace::within(QRect(c.saved, clock), c.areas), c.shown) << c.what;
}

} // namespace
