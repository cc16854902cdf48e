#pragma once

#include "store/Database.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"

#include <QString>

// Another process's lock on the schedule shuts new readers out (what a bell's
// lookup would meet if it read the file at its second).
inline bool newReadersAreLockedOut(const QString& path)
{
    try {
        auto database = Database::openReadOnly(path);
        database->query(QStringLiteral("SELECT count(*) FROM Data"), {}, Database::Wait::Never);
        return false;
    } catch (const DatabaseError& error) {
        return ScheduleConnection::isLockedOut(error);
    }
}
