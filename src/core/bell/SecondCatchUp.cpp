/*
 * Turns each tick's clock reading into the whole seconds to look up. m_last holds the last second
 * looked up, and the per-call flags are reset on every call.
 */
#include "SecondCatchUp.h"

namespace {
QDateTime wholeSecond(const QDateTime& time)
{
    QDateTime second = time;
    // Milliseconds are dropped, so readings within one second compare equal.
    second.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    return second;
}
} // namespace

QList<QDateTime> SecondCatchUp::secondsUpTo(const QDateTime& now)
{
    const QDateTime current = wholeSecond(now);
    QList<QDateTime> seconds;
    m_jumpedFrom = QDateTime();
    m_correctedBack = false;
    if (m_last.isValid()) {
        const qint64 gap = m_last.secsTo(current);
        if (gap == 0)
            return seconds;
        // E.g. last 08:00:05, now 08:00:00: a gap of -5 is held. correctedBack is set only on the
        // first held call.
        if (gap < 0 && gap >= -kCorrectionSeconds) {
            m_correctedBack = !m_holding; // those seconds were looked up already
            m_holding = true;
            return seconds;
        }
        m_holding = false;
        if (gap < 0 || gap > kGraceSeconds)
            m_jumpedFrom = m_last;
        // E.g. a gap of 3 after 08:00:00 adds 08:00:01 and 08:00:02, then 08:00:03 below.
        if (gap > 1 && gap <= kGraceSeconds) {
            for (qint64 missed = 1; missed < gap; ++missed)
                seconds.append(m_last.addSecs(missed));
        }
    }
    seconds.append(current);
    m_last = current;
    return seconds;
}
