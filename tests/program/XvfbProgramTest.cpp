// The private X server every whole-program test stands on: a program
// starting at any moment gets its connection.
#include "support/Xvfb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// An X server resets when its last client leaves; a client accepted at that
// moment is dropped. Tests start programs while xdotool comes and goes, so
// here two clients come and go side by side, many times.
TEST(XvfbProgramTest, ClientsComingWhileOthersLeaveAreAllServed)
{
    Xvfb xvfb;
    if (!xvfb.isRunning())
        GTEST_SKIP() << "Xvfb is not installed";
    std::atomic<int> refused{0};
    const auto connectMany = [&] {
        for (int i = 0; i < 150; ++i) {
            if (!xvfb.answers())
                ++refused;
        }
    };
    std::thread other(connectMany);
    connectMany();
    other.join();
    EXPECT_EQ(refused, 0) << "of 300 connections";
}

// Test programs run side by side (and beside other builds): each server
// takes a display of its own and serves it.
TEST(XvfbProgramTest, TwoServersAtOnceEachAnswerOnTheirOwnDisplay)
{
    Xvfb first;
    Xvfb second;
    if (!first.isRunning() || !second.isRunning())
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_NE(first.display(), second.display());
    EXPECT_TRUE(first.answers());
    EXPECT_TRUE(second.answers());
}

} // namespace
