#pragma once

#include "store/BellEntry.h"
#include "store/CalendarRange.h"

#include <QList>
#include <QString>

struct Services;

// "&Cetak": the whole schedule as a plain-text timetable (PLakri.txt in the
// user's home folder, UTF-8, CR LF after every line), opened in the desktop's
// text viewer for printing. It prints the timetable chosen in the schedule
// tab, named in the title when it is not the regular week.
class SchedulePrintout
{
public:
    explicit SchedulePrintout(Services& services, QString timetable = CalendarRange::kRegular)
        : m_services(services), m_timetable(std::move(timetable))
    {
    }

    void print();

    static QString filePath();
    // The timetable of the full listing's entries; printedAt follows "Print :". A timetable other
    // than REGULER is named in the title.
    static QString render(const QList<BellEntry>& entries, const QString& printedAt,
                          const QString& timetable = CalendarRange::kRegular);
    static QString notWrittenText()
    {
        return QStringLiteral("File cetak \"%1\" tidak dapat ditulis, jadi jadwal belum dapat dicetak.")
            .arg(filePath());
    }
    static QString creditLine()
    {
        return QStringLiteral("Lakri 3.8 - Bel sekolah otomatis, dibuat oleh tim Lakri (c) 2026");
    }

private:
    Services& m_services;
    QString m_timetable;
};
