/*
 * Answers `--next` by asking PlannedDays for the bells of today, tomorrow and later days, and
 * formats them as Indonesian text. remainingToday() passes the current second's time text as a
 * lower bound. The other lookups pass an empty text to get a whole day. report() joins these, with
 * inHowLong() on each line.
 */
#include "NextBells.h"

#include "platform/LocaleInfo.h"
#include "store/TimeText.h"

QList<UpcomingBell> NextBells::remainingToday(const QDateTime& now)
{
    // bellsOf keeps only times strictly after the text, so a bell at the current second is left
    // out.
    return m_days.bellsOf(now.date(), TimeText::from(now.time()));
}

std::optional<UpcomingBell> NextBells::firstTomorrow(const QDateTime& now)
{
    // An empty time text sorts below every valid one, so the whole day comes back.
    const QList<UpcomingBell> bells = m_days.bellsOf(now.date().addDays(1), QString());
    if (bells.isEmpty())
        return std::nullopt;
    return bells.first();
}

std::optional<UpcomingBell> NextBells::firstAfterTomorrow(const QDateTime& now)
{
    // Starts at 2 because tomorrow is firstTomorrow's case. The search tries dates up to kMostDays
    // ahead, each through PlannedDays' cached calendar.
    for (int ahead = 2; ahead <= PlannedDays::kMostDays; ++ahead) {
        const QList<UpcomingBell> bells = m_days.bellsOf(now.date().addDays(ahead), QString());
        if (!bells.isEmpty())
            return bells.first();
    }
    return std::nullopt;
}

QString NextBells::inHowLong(const QDateTime& now, const QDateTime& at)
{
    // Whole seconds rounded up: a bell 4.7 s away is 5 s away, never 4 (the
    // seconds ticking on a clock would otherwise show one too few).
    const qint64 ms = now.msecsTo(at);
    // E.g. 3,904,200 ms gives (3,904,200 + 999) / 1000 = 3,905 s, which reads "dalam 1 jam 5 menit
    // 5 detik". Past or present times give 0.
    const qint64 total = ms > 0 ? (ms + 999) / 1000 : 0;
    if (total == 0)
        return QStringLiteral("sekarang");
    QStringList parts;
    // A unit of zero is left out, so 3,600 s reads "dalam 1 jam" alone.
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
    // Time, the description or "-" when empty, the sound path as stored, then the countdown.
    auto line = [&now](const UpcomingBell& bell) {
        return QStringLiteral("  %1  %2  %3  (%4)\n")
            .arg(TimeText::from(bell.at.time()), bell.description.isEmpty() ? QStringLiteral("-") : bell.description,
                 bell.soundPath, inHowLong(now, bell.at));
    };
    const QString today = m_locale.longDayName(now.date().dayOfWeek());
    QString text =
        QStringLiteral("Sekarang: %1, %2 %3\n").arg(today, m_locale.dateText(now.date()), TimeText::from(now.time()));
    const PlannedDays::Day todays = m_days.day(now.date());
    text += QStringLiteral("Hari ini: %1\n\n").arg(PlannedDays::choiceText(todays.choice));
    const QList<UpcomingBell> rest = remainingToday(now);
    // Holiday is tested first, so a holiday reads as having no scheduled bells, not as having none
    // left.
    if (todays.choice.isHoliday()) {
        text += QStringLiteral("Tidak ada bel terjadwal hari ini.\n");
    } else if (rest.isEmpty()) {
        text += QStringLiteral("Tidak ada bel lagi hari ini.\n");
    } else {
        text += QStringLiteral("Bel berikutnya hari ini (%1):\n").arg(rest.size());
        for (const UpcomingBell& bell : rest)
            text += line(bell);
    }
    const QDate tomorrowDate = now.date().addDays(1);
    const QString tomorrow = m_locale.longDayName(tomorrowDate.dayOfWeek());
    const PlannedDays::Day tomorrows = m_days.day(tomorrowDate);
    // When tomorrow rings, its first bell ends the report. The search past tomorrow runs only when
    // tomorrow has no bells.
    if (!tomorrows.bells.isEmpty()) {
        // The timetable is named only when tomorrow is not the plain regular week, or when the
        // timetable it named was missing.
        const QString timetable = tomorrows.choice.isRegular() && tomorrows.choice.missingTimetable.isEmpty()
                                      ? QString()
                                      : QStringLiteral(", ") + PlannedDays::choiceText(tomorrows.choice);
        text +=
            QStringLiteral("\nBel pertama besok (%1%2):\n").arg(tomorrow, timetable) + line(tomorrows.bells.first());
        return text;
    }
    // A holiday's note from the calendar is shown in brackets when there is one.
    if (tomorrows.choice.isHoliday())
        text += tomorrows.choice.note.isEmpty()
                    ? QStringLiteral("\nBesok (%1) libur: tidak ada bel.\n").arg(tomorrow)
                    : QStringLiteral("\nBesok (%1) libur (%2): tidak ada bel.\n").arg(tomorrow, tomorrows.choice.note);
    else
        text += QStringLiteral("\nBesok (%1) tidak ada bel.\n").arg(tomorrow);
    // The found bell's date is read again through day(), only to name the timetable choice of that
    // date.
    if (const std::optional<UpcomingBell> first = firstAfterTomorrow(now)) {
        const PlannedDays::Day then = m_days.day(first->at.date());
        text += QStringLiteral("Bel pertama sesudahnya (%1, %2, %3):\n")
                    .arg(m_locale.longDayName(first->at.date().dayOfWeek()), m_locale.dateText(first->at.date()),
                         PlannedDays::choiceText(then.choice)) +
                line(*first);
    }
    return text;
}
