#include "NextBells.h"

#include "platform/LocaleInfo.h"
#include "store/Timetable.h"
#include "store/TimeText.h"

#include <QMap>

QList<UpcomingBell> NextBells::bellsOf(const QDate& date, const QString& after)
{
    // The first entry of each second after `after` rings; the time texts sort as the times do.
    QMap<QString, BellEntry> bySecond;
    for (const BellEntry& entry : m_timetable.ringingOn(m_locale.longDayName(date.dayOfWeek()))) {
        if (TimeText::isValid(entry.time) && entry.time > after && !bySecond.contains(entry.time))
            bySecond.insert(entry.time, entry);
    }
    QList<UpcomingBell> bells;
    for (const BellEntry& entry : std::as_const(bySecond))
        bells.append(
            {QDateTime(date, QTime::fromString(entry.time, QStringLiteral("HH:mm:ss"))), entry.note, entry.sound});
    return bells;
}

QList<UpcomingBell> NextBells::remainingToday(const QDateTime& now)
{
    return bellsOf(now.date(), TimeText::from(now.time()));
}

std::optional<UpcomingBell> NextBells::firstTomorrow(const QDateTime& now)
{
    const QList<UpcomingBell> bells = bellsOf(now.date().addDays(1), QString());
    if (bells.isEmpty())
        return std::nullopt;
    return bells.first();
}

QString NextBells::inHowLong(const QDateTime& now, const QDateTime& at)
{
    // Whole seconds rounded up: a bell 4.7 s away is 5 s away, never 4 (the
    // seconds ticking on a clock would otherwise show one too few).
    const qint64 ms = now.msecsTo(at);
    const qint64 total = ms > 0 ? (ms + 999) / 1000 : 0;
    if (total == 0)
        return QStringLiteral("sekarang");
    QStringList parts;
    if (const qint64 hours = total / 3600)
        parts << QStringLiteral("%1 jam").arg(hours);
    if (const qint64 minutes = total / 60 % 60)
        parts << QStringLiteral("%1 menit").arg(minutes);
    if (const qint64 seconds = total % 60)
        parts << QStringLiteral("%1 detik").arg(seconds);
    return QStringLiteral("dalam ") + parts.join(QLatin1Char(' '));
}

QString NextBells::report(const QDateTime& now)
{
    auto line = [&now](const UpcomingBell& bell) {
        return QStringLiteral("  %1  %2  %3  (%4)\n")
            .arg(TimeText::from(bell.at.time()), bell.description.isEmpty() ? QStringLiteral("-") : bell.description,
                 bell.soundPath, inHowLong(now, bell.at));
    };
    const QString today = m_locale.longDayName(now.date().dayOfWeek());
    QString text =
        QStringLiteral("Sekarang: %1, %2 %3\n\n").arg(today, m_locale.dateText(now.date()), TimeText::from(now.time()));
    const QList<UpcomingBell> rest = remainingToday(now);
    if (rest.isEmpty()) {
        text += QStringLiteral("Tidak ada bel lagi hari ini.\n");
    } else {
        text += QStringLiteral("Bel berikutnya hari ini (%1):\n").arg(rest.size());
        for (const UpcomingBell& bell : rest)
            text += line(bell);
    }
    const QString tomorrow = m_locale.longDayName(now.date().addDays(1).dayOfWeek());
    if (const std::optional<UpcomingBell> first = firstTomorrow(now)) {
        text += QStringLiteral("\nBel pertama besok (%1):\n").arg(tomorrow) + line(*first);
    } else {
        text += QStringLiteral("\nBesok (%1) tidak ada bel.\n").arg(tomorrow);
    }
    return text;
}
