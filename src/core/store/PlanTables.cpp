/*
 * Creates the timetable and calendar tables and their indexes, one execute per statement.
 */
#include "PlanTables.h"

#include "Database.h"

namespace PlanTables {

void create(Database& database)
{
    // The timetables' entries have Data's columns and the timetable's name in front.
    static const char* const kStatements[] = {
        "CREATE TABLE IF NOT EXISTS DaftarJadwal (Nama TEXT PRIMARY KEY)",
        "CREATE TABLE IF NOT EXISTS Jadwal (Nama TEXT, Hari TEXT, Jam TEXT, Data TEXT, Ket TEXT, idHr INTEGER, "
        "id INTEGER)",
        "CREATE INDEX IF NOT EXISTS JadwalNama ON Jadwal (Nama)",
        "CREATE INDEX IF NOT EXISTS JadwalId ON Jadwal (id)",
        "CREATE TABLE IF NOT EXISTS Kalender (id INTEGER PRIMARY KEY, Mulai TEXT, Sampai TEXT, Jadwal TEXT, Ket TEXT)",
    };
    // IF NOT EXISTS makes a repeat call change nothing. A failing statement throws and leaves the
    // earlier ones in place unless the caller's transaction rolls them back.
    for (const char* statement : kStatements)
        database.execute(QString::fromLatin1(statement));
}

} // namespace PlanTables
