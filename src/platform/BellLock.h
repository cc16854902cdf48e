#pragma once

#include <QString>

// The process that rings a schedule's bells, as far as it can be told.
struct BellRinger
{
    qint64 pid = 0; // 0: not known
    QString user;

    // "proses 1234 (pengguna budi)", or "Lakri lain" when not known.
    QString text() const;
};

// One schedule, one bell engine: of all the copies of the program that ring
// from one schedule file (other users', the bell-box service), only the one
// holding this lock rings its scheduled bells. Every beat each copy tries
// once without waiting, so when the ringer ends another takes over at its
// next beat.
class BellLock
{
public:
    virtual ~BellLock() = default;

    // One try without waiting: true when this process rings (it held the lock,
    // took it now, or no lock can be had at all: a missed bell is worse than a doubled one).
    virtual bool tryRing() = 0;
    // Who rings instead, after tryRing() said false.
    virtual BellRinger ringer() const = 0;
};
