#pragma once

#include <QString>

struct IcsImport;
struct Services;

// "Impor .ics…" and "Ekspor .ics…" of the Kalender tab: the school calendar
// from and to iCalendar files. An import shows what it would add before it
// stores anything, then stores all of it or nothing; an export is written
// whole or not at all.
class CalendarIcsTransfer
{
public:
    explicit CalendarIcsTransfer(Services& services) : m_services(services) {}

    // Asks for a file, says what it brings, and on Yes stores every range of it. True when stored.
    bool importFile();
    // Asks for a file name and writes the whole calendar there.
    void exportFile();

    // The question before an import is stored: the reader's summary, timetables named
    // that this schedule does not have, and the question itself.
    QString importQuestion(const IcsImport& read);
    static QString unreadableText(const QString& path)
    {
        return QStringLiteral("Berkas kalender \"%1\" tidak dapat dibuka.").arg(path);
    }
    static QString notExportedText(const QString& path)
    {
        return QStringLiteral("Kalender belum diekspor ke \"%1\".").arg(path);
    }
    static QString exportedText(const QString& path, qsizetype ranges)
    {
        return QStringLiteral("Kalender (%1 rentang tanggal) sudah diekspor ke \"%2\".").arg(ranges).arg(path);
    }

private:
    Services& m_services;
};
