#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class LocaleInfo;
class ProgramFolder;
class Timetable;

struct UpcomingBell
{
    QDateTime at;
    QString description;
    QString soundPath; // as stored
};

// `lakri --next`: today's remaining bells and tomorrow's first, found as the
// bell finds them: the entries the regional day name rings
// (Timetable::ringingOn), the first of a second the one that rings.
class NextBells
{
public:
    NextBells(Timetable& timetable, LocaleInfo& locale) : m_timetable(timetable), m_locale(locale) {}

    // Bells after now (not the current second) until midnight, in order. Throws DatabaseError.
    QList<UpcomingBell> remainingToday(const QDateTime& now);
    // The first bell of the day after now. Throws DatabaseError.
    std::optional<UpcomingBell> firstTomorrow(const QDateTime& now);

    // The whole answer for a person, in Indonesian. Throws DatabaseError.
    QString report(const QDateTime& now);
    // "dalam 1 jam 5 menit 3 detik", whole seconds rounded up; "sekarang" once at has come.
    static QString inHowLong(const QDateTime& now, const QDateTime& at);

private:
    QList<UpcomingBell> bellsOf(const QDate& date, const QString& after);

    Timetable& m_timetable;
    LocaleInfo& m_locale;
};
