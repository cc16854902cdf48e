#pragma once

#include <QDateTime>

// Drives the bell heartbeat through a stretch of time on an accelerated
// clock, with ticks of about a second, jitter, late ticks that skip a second
// and double ticks within one, over a random schedule with the awkward cases
// (two entries in one second, midnight, the day's last second). Counts the
// bells that should have rung against those that did.
struct SimulationResult
{
    qint64 ticks = 0;
    int entries = 0;
    qint64 due = 0;
    int missed = 0;
    int doubled = 0;
    int wrong = 0;
};

SimulationResult simulateBells(const QDateTime& from, const QDateTime& to, int entries, quint32 seed = 12345);
