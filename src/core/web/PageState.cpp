/*
 * Builds the web page's snapshot of today's bells on the engine's thread and hands finished copies
 * to the server's threads. noteOutcome records, for one date, each bell that rang or failed, keyed
 * by its time of day. publish merges those outcomes with today's bells to label every bell, find
 * the next one and describe today's holiday. It then swaps the result in under the mutex, which
 * also guards what current and today read.
 */
#include "PageState.h"

#include "bell/BellService.h"
#include "platform/LocaleInfo.h"
#include "store/TimeText.h"
#include "WebCalendar.h"

#include <QJsonArray>

PageState::PageState(BellService& bells, LocaleInfo& locale, QObject* parent)
    : QObject(parent), m_bells(bells), m_locale(locale)
{
}

void PageState::noteOutcome(const QDateTime& due, bool rang, const QString& reason)
{
    // Outcomes are kept for one date only: the first outcome of a new day drops the old ones.
    if (due.date() != m_outcomesDay) {
        m_outcomes.clear();
        m_outcomesDay = due.date();
    }
    m_outcomes.insert(TimeText::from(due.time()), {rang, reason});
}

void PageState::publish(const QDateTime& now)
{
    const QDate today = now.date();
    const QString nowText = TimeText::from(now.time());
    // Outcomes of another date are ignored, so after midnight no bell shows yesterday's result
    // before a new one is noted.
    const QHash<QString, Outcome> outcomes = m_outcomesDay == today ? m_outcomes : QHash<QString, Outcome>();

    QJsonArray bells;
    QJsonObject next;
    for (const BellEntry& bell : m_bells.todaysBells().ringingOn(today)) {
        QString status;
        QString reason;
        // A recorded outcome wins over the clock. Otherwise a bell at or before now is past, the
        // first later bell is next, and the rest are later. Times are compared as strings, which
        // orders them only while both sides share the same zero-padded form.
        if (const auto found = outcomes.constFind(bell.time); found != outcomes.cend()) {
            status = found->rang ? QStringLiteral("berbunyi") : QStringLiteral("gagal");
            reason = found->reason;
        } else if (bell.time <= nowText) {
            status = QStringLiteral("lewat");
        } else if (next.isEmpty()) {
            status = QStringLiteral("berikut");
            // sisaDetik is the number of seconds from now to the bell. For example, now 07:59:30
            // and a bell at 08:00:00 gives 30.
            next = {{QStringLiteral("jam"), bell.time},
                    {QStringLiteral("ket"), bell.note},
                    {QStringLiteral("sisaDetik"),
                     now.secsTo(QDateTime(today, QTime::fromString(bell.time, QStringLiteral("HH:mm:ss"))))}};
        } else {
            status = QStringLiteral("nanti");
        }
        bells.append(QJsonObject{{QStringLiteral("jam"), bell.time},
                                 {QStringLiteral("ket"), bell.note},
                                 {QStringLiteral("status"), status},
                                 {QStringLiteral("alasan"), reason}});
    }
    if (next.isEmpty()) { // none left today: tomorrow's first
        // Tomorrow's bells are asked of the same held choice. If none ring, berikutnya is sent as
        // null.
        const QList<BellEntry> tomorrow = m_bells.todaysBells().ringingOn(today.addDays(1));
        if (!tomorrow.isEmpty())
            next = {{QStringLiteral("jam"), tomorrow.first().time},
                    {QStringLiteral("ket"), tomorrow.first().note},
                    {QStringLiteral("sisaDetik"),
                     now.secsTo(QDateTime(today.addDays(1),
                                          QTime::fromString(tomorrow.first().time, QStringLiteral("HH:mm:ss"))))}};
    }
    // Today's holiday as the bell holds it: "Batalkan libur hari ini" undoes only a day off its button made.
    const DayChoice& choice = m_bells.todaysBells().choice();
    // The held choice counts only when it is for today, so a stale day's holiday is not shown.
    const bool holiday = m_bells.todaysBells().day() == today && choice.isHoliday();
    // bisaDibatalkan is true only for a holiday that isDayOff recognizes. Any other holiday gets
    // the heldByRangeText explanation instead.
    const bool dayOff = holiday && SchoolCalendar::isDayOff(choice, today);
    const QJsonObject dayOffState{
        {QStringLiteral("hariIni"), holiday},
        {QStringLiteral("bisaDibatalkan"), dayOff},
        {QStringLiteral("alasan"),
         holiday && !dayOff
             ? WebCalendar::heldByRangeText({choice.rangeId, choice.first, choice.last, choice.timetable, choice.note})
             : QString()}};
    QJsonObject state{{QStringLiteral("jam"), m_locale.timeText(now.time())},
                      {QStringLiteral("libur"), dayOffState},
                      {QStringLiteral("tanggal"),
                       m_locale.longDayName(today.dayOfWeek()) + QStringLiteral(", ") + m_locale.dateText(today)},
                      {QStringLiteral("jadwal"), m_bells.dayText()},
                      {QStringLiteral("bel"), bells},
                      {QStringLiteral("berikutnya"), next.isEmpty() ? QJsonValue() : QJsonValue(next)}};
    // Only the swap is locked. Building the state above reads engine-side data without the mutex.
    const std::lock_guard lock(m_mutex);
    m_current = std::move(state);
    m_today = today;
}

QDate PageState::today() const
{
    const std::lock_guard lock(m_mutex);
    return m_today;
}

QJsonObject PageState::current() const
{
    const std::lock_guard lock(m_mutex);
    return m_current;
}
