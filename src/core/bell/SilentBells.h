#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A scheduled bell the journal says did not ring.
struct SilentBell
{
    QString time;   // as scheduled, HH:MM:SS
    QString sound;  // as played
    QString reason; // the journal's alasan, else its hasil
};

// One day of the bell journal: how many scheduled bells it has, and those of
// them that did not ring (every `bel` line without hasil=berbunyi).
struct JournalDay
{
    QDate date;
    int bells = 0;
    QList<SilentBell> silent;
};

// Reads the bell journal (and the file rotated last, so a day begun there is
// whole) for `lakri --check`: read only, never written.
struct SilentBells
{
    JournalDay lastDay; // the last day before today with bells; invalid date when none
    JournalDay today;   // today's bells so far

    static SilentBells read(const QString& journalPath, const QDate& today);
};
