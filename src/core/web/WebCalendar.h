#pragma once

#include "store/CalendarRange.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <utility>

// The school calendar as the web page reads and changes it, on the server's
// threads: each request opens the schedule file for itself (the engine's one
// connection stays on the engine's thread, so no bell waits for a phone), and
// the bell notices the change at its next beat as it notices any other
// program's. The rules are the calendar's own (SchoolCalendar), the texts the
// settings window's.
class WebCalendar
{
public:
    // What a request did: the HTTP status, the JSON answer ("pesan" or
    // "kesalahan"), and each change for the journal (what, the range).
    struct Outcome
    {
        unsigned status = 200;
        QJsonObject body;
        QList<std::pair<QString, CalendarRange>> changes;
    };

    explicit WebCalendar(QString schedulePath) : m_path(std::move(schedulePath)) {}

    // "Liburkan hari ini": today alone as a holiday, unless it is one already.
    Outcome dayOff(QDate today) const;
    // "Batalkan libur hari ini": removes today's day off that "Liburkan hari ini"
    // made; a holiday the school typed or a longer one is left for the program.
    Outcome cancelDayOff(QDate today) const;
    // The ranges and the timetables a range may name (the administrator's list).
    Outcome list() const;
    // Adds (id 0) or changes the range the form gives: id, mulai, sampai (yyyy-MM-dd), jadwal, ket.
    Outcome store(const QUrlQuery& form) const;
    Outcome remove(const QUrlQuery& form) const;

    // "01/07/2027" or "01/07/2027 - 14/07/2027".
    static QString daysText(const CalendarRange& range);
    static QString alreadyHolidayText() { return QStringLiteral("Hari ini sudah libur."); }
    static QString notHolidayText() { return QStringLiteral("Hari ini bukan hari libur."); }
    // Today is free because of a range the school typed: it is changed in the program only.
    static QString heldByRangeText(const CalendarRange& range);

private:
    QString m_path;
};
