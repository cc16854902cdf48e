#pragma once

#include <QDateTime>
#include <QList>

// Decides which seconds a tick looks up. Every second since the last one
// looked up is looked up once and in order, so a late tick loses no bell;
// after a larger jump (clock changed, computer woke up) only the current
// second is, so a morning of bells does not ring at once. A second is never
// looked up twice in a row; a clock set back looks its seconds up again.
class SecondCatchUp
{
public:
    static constexpr int kGraceSeconds = 60;

    // The seconds to look up now, oldest first; empty when now is still the last one.
    QList<QDateTime> secondsUpTo(const QDateTime& now);
    // After secondsUpTo: the second looked up before, when the clock jumped
    // from it (back, or forward past the grace) so the seconds between were
    // not looked up; invalid otherwise.
    QDateTime jumpedFrom() const { return m_jumpedFrom; }

private:
    QDateTime m_last;
    QDateTime m_jumpedFrom;
};
