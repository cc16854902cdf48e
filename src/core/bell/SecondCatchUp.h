#pragma once

#include <QDateTime>
#include <QList>

// Decides which seconds a tick looks up. Every second since the last one
// looked up is looked up once and in order, so a late tick loses no bell;
// after a larger jump (clock changed, computer woke up) only the current
// second is, so a morning of bells does not ring at once. A second is never
// looked up twice in a row. A clock set back by a few seconds at most (a
// time service correcting it) waits until it passes the last second looked
// up, so no bell rings twice; a clock set back further looks its seconds up again.
class SecondCatchUp
{
public:
    static constexpr int kGraceSeconds = 60;
    static constexpr int kCorrectionSeconds = 10;

    // The seconds to look up now, oldest first; empty when now is still the last one.
    QList<QDateTime> secondsUpTo(const QDateTime& now);
    // After secondsUpTo: the second looked up before, when the clock jumped
    // from it (back, or forward past the grace) so the seconds between were
    // not looked up; invalid otherwise.
    QDateTime jumpedFrom() const { return m_jumpedFrom; }
    // After secondsUpTo: the clock has just been set back by a correction's
    // few seconds; nothing is looked up until it passes lastLookedUp() again.
    bool correctedBack() const { return m_correctedBack; }
    QDateTime lastLookedUp() const { return m_last; }

private:
    QDateTime m_last;
    QDateTime m_jumpedFrom;
    bool m_correctedBack = false;
    bool m_holding = false;
};
