#include "support/SimulatedRun.h"

#include <gtest/gtest.h>

// Hours of bells on an accelerated clock with late, early and double ticks,
// across midnight: every bell due rings exactly once, and nothing else rings.
TEST(SimulatedDayTest, EveryBellDueRingsOnceAcrossJitteredTicksAndMidnight)
{
    const QDateTime from(QDate(2026, 12, 13), QTime(23, 0, 0, 300)); // Sunday evening
    const QDateTime to(QDate(2026, 12, 14), QTime(1, 0, 0));
    const SimulationResult result = simulateBells(from, to, 2000);
    ASSERT_GT(result.due, 200) << "ticks " << result.ticks << ", entries " << result.entries;
    EXPECT_EQ(result.missed, 0);
    EXPECT_EQ(result.doubled, 0);
    EXPECT_EQ(result.wrong, 0);
}
