#pragma once

#include <QString>

struct IcsImport;
struct Services;

// "Impor .ics…" and "Ekspor .ics…" of the Kalender tab: the dialogs around
// IcsTransfer. An import shows what it would add before it stores anything,
// then stores all of it or nothing; an export is written whole or not at all.
// The file's reading and writing run off the clock's thread.
class CalendarIcsTransfer
{
public:
    explicit CalendarIcsTransfer(Services& services) : m_services(services) {}

    // Asks for a file, says what it brings, and on Yes stores every range of it. True when stored.
    bool importFile();
    // Asks for a file name and writes the whole calendar there.
    void exportFile();

    // The question before an import is stored: the summary and the question itself.
    QString importQuestion(const IcsImport& read);

private:
    Services& m_services;
};
