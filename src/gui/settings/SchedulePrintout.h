#pragma once

#include "store/BellEntry.h"

#include <QList>
#include <QString>

struct Services;

// "&Cetak": the whole schedule as a plain-text timetable (PLakri.txt in the
// user's home folder, UTF-8, CR LF after every line), opened in the desktop's
// text viewer for printing.
class SchedulePrintout
{
public:
    explicit SchedulePrintout(Services& services) : m_services(services) {}

    void print();

    static QString filePath();
    // The timetable of the full listing's entries; printedAt follows "Print :".
    static QString render(const QList<BellEntry>& entries, const QString& printedAt);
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
};
