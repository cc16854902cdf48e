#pragma once

#include <QDateTime>

// Source of "now". Everything that depends on the wall clock asks this, so
// tests can set and advance time without waiting.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
