#include "bell/SecondCatchUp.h"
#include "bell/SecondTicker.h"

#include <gtest/gtest.h>

namespace {

QDateTime at(int hour, int minute, int second, int ms = 0, int day = 14)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute, second, ms));
}

QStringList texts(const QList<QDateTime>& seconds)
{
    QStringList out;
    for (const QDateTime& second : seconds)
        out << second.toString(QStringLiteral("dd HH:mm:ss"));
    return out;
}

TEST(SecondCatchUpTest, LooksEachSecondUpOnceAndInOrder)
{
    SecondCatchUp catchUp;
    struct Step
    {
        QDateTime now;
        QStringList expected;
    };
    const QList<Step> steps = {
        {at(7, 0, 0, 5), {"14 07:00:00"}},                 // first tick: its own second
        {at(7, 0, 0, 900), {}},                            // a second tick in the same second
        {at(7, 0, 1, 2), {"14 07:00:01"}},                 // the next second
        {at(7, 0, 3, 40), {"14 07:00:02", "14 07:00:03"}}, // a late tick catches up
        {at(7, 1, 3, 0), {}},                              // placeholder, replaced below
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(texts(catchUp.secondsUpTo(steps[i].now)), steps[i].expected) << i;

    // Within the grace window every missed second comes, beyond it only now.
    EXPECT_EQ(catchUp.secondsUpTo(at(7, 1, 3)).size(), SecondCatchUp::kGraceSeconds);
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 0))), QStringList({"14 09:30:00"}));
}

TEST(SecondCatchUpTest, AClockCorrectedBackWaitsButAClockSetBackFurtherLooksUpAgain)
{
    SecondCatchUp catchUp;
    catchUp.secondsUpTo(at(9, 30, 0, 100));
    // A time service pulls the clock back a little: nothing is looked up
    // again, and the wait ends with the first second not yet looked up.
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 29, 59, 500))), QStringList());
    EXPECT_TRUE(catchUp.correctedBack());
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 29, 59, 900))), QStringList());
    EXPECT_FALSE(catchUp.correctedBack()) << "said once per correction";
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 0, 300))), QStringList());
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 1, 10))), QStringList({"14 09:30:01"}));

    const int limit = SecondCatchUp::kCorrectionSeconds;
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 1).addSecs(-limit))), QStringList());
    EXPECT_TRUE(catchUp.correctedBack());
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 2))), QStringList({"14 09:30:02"}));

    // Further back than a correction: someone set the clock, its seconds come again.
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 30, 2).addSecs(-limit - 1))), QStringList({"14 09:29:51"}));
    EXPECT_FALSE(catchUp.correctedBack());
    EXPECT_TRUE(catchUp.jumpedFrom().isValid());
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(9, 20, 0))), QStringList({"14 09:20:00"}));
}

TEST(SecondCatchUpTest, ACorrectionAcrossMidnightDoesNotLookTheOldDayUpAgain)
{
    SecondCatchUp catchUp;
    catchUp.secondsUpTo(at(0, 0, 0, 200, 14));
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(23, 59, 59, 700, 13))), QStringList());
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(0, 0, 1, 0, 14))), QStringList({"14 00:00:01"}));
}

TEST(SecondCatchUpTest, CatchesUpAcrossMidnight)
{
    SecondCatchUp catchUp;
    catchUp.secondsUpTo(at(23, 59, 58, 0, 13));
    EXPECT_EQ(texts(catchUp.secondsUpTo(at(0, 0, 1, 0, 14))),
              QStringList({"13 23:59:59", "14 00:00:00", "14 00:00:01"}));
}

TEST(SecondTickerTest, AimsJustPastTheNextWholeSecond)
{
    EXPECT_EQ(SecondTicker::delayToNextSecond(0), 1000);
    EXPECT_EQ(SecondTicker::delayToNextSecond(250), 750);
    EXPECT_EQ(SecondTicker::delayToNextSecond(999), 1);
}

} // namespace
