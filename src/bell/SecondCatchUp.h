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

private:
    QDateTime m_last;
};
