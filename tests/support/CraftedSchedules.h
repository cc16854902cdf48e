#pragma once

#include <QList>
#include <QString>

// Schedule files made to look like ours but built to harm the program that
// opens them: Data is a view (one that never ends among them), a virtual
// table, or has a trigger, a column more or less. Each is the shipped
// schedule with one change.
struct CraftedSchedule
{
    const char* name;
    const char* sql; // run on a copy of the shipped schedule
};

const QList<CraftedSchedule>& craftedSchedules();

// Writes the crafted file at path (replacing what is there); true when it was made.
bool writeCraftedSchedule(const QString& path, const CraftedSchedule& crafted);
