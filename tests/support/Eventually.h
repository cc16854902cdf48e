#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Polls a condition, turning the event loop meanwhile, until it holds or the
// time is up; for gtest assertions (QTRY_* reports outside gtest):
//   ASSERT_TRUE(eventually([&] { return device.isReady(); }));
template <typename Condition> bool eventually(Condition condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
