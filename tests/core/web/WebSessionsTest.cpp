// Sessions and the login throttle on a clock the test moves.
#include "web/WebSessions.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A session lives while it is used and ends after 12 hours without a request.
TEST(WebSessionsTest, ASessionEndsAfterTwelveHoursIdle)
{
    auto now = std::chrono::steady_clock::time_point{} + 1000h;
    WebSessions sessions([&] { return now; });
    const QByteArray token = sessions.open(WebRole::Staff);
    const QByteArray csrf = sessions.find(token)->csrf;
    now += 11h + 59min;
    ASSERT_TRUE(sessions.find(token).has_value()); // used: the 12 hours start again
    now += 11h + 59min;
    ASSERT_TRUE(sessions.find(token).has_value());
    EXPECT_EQ(sessions.find(token)->csrf, csrf);
    now += 12h + 1s;
    EXPECT_FALSE(sessions.find(token).has_value());
    EXPECT_FALSE(sessions.find(QByteArray()).has_value());
}

// Five failures within a minute make the address wait until the first of
// them is a minute old; other addresses and a success are not held up.
TEST(WebSessionsTest, FiveFailuresAMinuteThenAWait)
{
    auto now = std::chrono::steady_clock::time_point{} + 1000h;
    LoginThrottle throttle([&] { return now; });
    const QString address = QStringLiteral("192.0.2.10");
    for (int i = 0; i < LoginThrottle::kAttempts; ++i) {
        EXPECT_EQ(throttle.secondsToWait(address), 0) << i;
        throttle.failed(address);
        now += 10s;
    }
    EXPECT_EQ(throttle.secondsToWait(address), 10); // the first failure is 50 s old
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("192.0.2.11")), 0);
    EXPECT_EQ(LoginThrottle::waitText(10), QStringLiteral("Terlalu banyak percobaan. Coba lagi dalam 10 detik."));
    now += 10s;
    EXPECT_EQ(throttle.secondsToWait(address), 0);
    throttle.failed(address); // the sixth within the last minute
    EXPECT_EQ(throttle.secondsToWait(address), 10);
    throttle.succeeded(address);
    EXPECT_EQ(throttle.secondsToWait(address), 0);
}
