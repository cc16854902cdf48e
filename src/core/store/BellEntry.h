#pragma once

#include <QString>
#include <QtGlobal>

#include <limits>

// One entry of the timetable: a bell on a day at a second. Fields in the
// order of the file's columns, so an entry to add is written as
// {day, time, sound, note, dayNumber}; the timetable numbers it.
struct BellEntry
{
    // An id stored as something other than a whole number (only a file made
    // by another program holds one): listed, but never fetched, changed or
    // deleted by its number.
    static constexpr qint64 kUnnumbered = std::numeric_limits<qint64>::min();

    QString day;       // the day name as stored ("SENIN"; any text in files made elsewhere)
    QString time;      // "HH:MM:SS" as stored
    QString sound;     // the sound path as stored: relative to the program folder or absolute
    QString note;      // the description
    int dayNumber = 0; // 1 (SENIN) .. 7 (MINGGU), the listing's order
    qint64 id = 0;

    bool isNumbered() const { return id != kUnnumbered; }
    friend bool operator==(const BellEntry&, const BellEntry&) = default;
};
