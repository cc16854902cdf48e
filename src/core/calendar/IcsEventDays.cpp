#include "IcsEventDays.h"

#include "IcalHandles.h"
#include "platform/Logging.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// A rule is walked from the event's first day; this many steps reach the
// window from a daily rule begun a century ago, and stop within a fraction of
// a second a rule that crawls (one repeating every second of a day).
constexpr int kMaxRuleSteps = 50'000;
constexpr int kSecondsPerDay = 24 * 60 * 60;

// Outlook and Exchange write some all-day events as midnight to midnight and
// say so in a property of their own.
bool markedAllDay(icalcomponent* event)
{
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* name = icalproperty_get_x_name(p);
        const char* value = icalproperty_get_x(p);
        if (name && value &&
            (std::strcmp(name, "X-MICROSOFT-CDO-ALLDAYEVENT") == 0 ||
             std::strcmp(name, "X-MICROSOFT-MSNCALENDAR-ALLDAYEVENT") == 0) &&
            qstricmp(value, "TRUE") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

QDate IcsEventDays::dayOf(const icaltimetype& time)
{
    if (icaltime_is_null_time(time)) {
        return {};
    }
    return QDate(time.year, time.month, time.day);
}

QDate IcsEventDays::firstDay(icalcomponent* event)
{
    icalproperty* start = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (!start) {
        return {};
    }
    const icaltimetype time = icalproperty_get_dtstart(start);
    const bool midnight = time.hour == 0 && time.minute == 0 && time.second == 0;
    if (time.is_date || (midnight && markedAllDay(event))) {
        return dayOf(time);
    }
    return {};
}

IcsEventDays::IcsEventDays(icalcomponent* event, QDate first) : event_(event), first_(first), length_(lengthOf()) {}

int IcsEventDays::lengthOf() const
{
    if (icalproperty* end = icalcomponent_get_first_property(event_, ICAL_DTEND_PROPERTY)) {
        const icaltimetype time = icalproperty_get_dtend(end);
        const QDate last = dayOf(time);
        // DTEND is the first day no longer in the event; a date-time past
        // midnight still takes in its own day.
        const bool intoItsDay = !time.is_date && (time.hour || time.minute || time.second);
        const qint64 days = last.isValid() ? first_.daysTo(last) + (intoItsDay ? 1 : 0) : 1;
        if (days < 1) {
            qCDebug(lcIcs) << "an event ends before it starts; taken as one day:" << first_;
        }
        return int(std::clamp<qint64>(days, 1, 100'000));
    }
    if (icalproperty* duration = icalcomponent_get_first_property(event_, ICAL_DURATION_PROPERTY)) {
        const int seconds = icaldurationtype_as_int(icalproperty_get_duration(duration));
        return qMax(1, (seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    }
    return 1;
}

IcsEventDays::Starts IcsEventDays::startsWithin(QDate windowFirst, QDate windowLast, const QSet<QDate>& replaced) const
{
    // An occurrence starting this early still has a day in the window.
    const QDate earliest = windowFirst.addDays(1 - length_);
    std::set<QDate> days;
    Starts starts;
    auto consider = [&](QDate day) {
        if (day.isValid() && day >= earliest && day <= windowLast) {
            days.insert(day);
        }
    };

    consider(first_); // the first day is always an occurrence, whether the rule names it or not
    // The value as written, without its zone: the rule then steps through
    // days as the school counts them.
    const icaltimetype dtstart =
        icalproperty_get_dtstart(icalcomponent_get_first_property(event_, ICAL_DTSTART_PROPERTY));
    for (icalproperty* p = icalcomponent_get_first_property(event_, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(event_, ICAL_RRULE_PROPERTY)) {
        IcalRecurIterator rule(icalrecur_iterator_new(icalproperty_get_rrule(p), dtstart));
        if (!rule) {
            qCWarning(lcIcs) << "a repeat rule libical cannot walk:" << icalproperty_get_value_as_string(p);
            continue;
        }
        int steps = 0;
        for (icaltimetype next = icalrecur_iterator_next(rule.get()); !icaltime_is_null_time(next);
             next = icalrecur_iterator_next(rule.get())) {
            const QDate day = dayOf(next);
            if (!day.isValid() || day > windowLast) {
                break;
            }
            consider(day);
            if (++steps == kMaxRuleSteps) {
                qCWarning(lcIcs) << "a repeat rule walked" << steps << "times and stopped at" << day << ":"
                                 << icalproperty_get_value_as_string(p);
                starts.cut = true;
                break;
            }
        }
    }
    for (icalproperty* p = icalcomponent_get_first_property(event_, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event_, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        consider(dayOf(icaltime_is_null_time(value.time) ? value.period.start : value.time));
    }
    for (icalproperty* p = icalcomponent_get_first_property(event_, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(event_, ICAL_EXDATE_PROPERTY)) {
        days.erase(dayOf(icalproperty_get_exdate(p)));
    }
    for (const QDate& day : days) {
        if (!replaced.contains(day)) {
            starts.days.append(day);
        }
    }
    return starts;
}
