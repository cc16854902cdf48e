/*
 * Builds hostile variants of the shipped schedule. A fixed list pairs a name with SQL, and
 * writeCraftedSchedule writes the shipped schedule to a path and then runs that entry's SQL on the
 * copy through SQLite. Each entry either changes the Data table or adds a view or table beside it.
 */
#include "CraftedSchedules.h"

#include "EngineTestProgram.h"
#include "TestFiles.h"

#include <sqlite3.h>

const QList<CraftedSchedule>& craftedSchedules()
{
    // A function-local static, built once on first call and returned by reference, so a caller can
    // keep a reference or iterate it for the whole run.
    static const QList<CraftedSchedule> all{
        {"view", "ALTER TABLE Data RENAME TO Isi; CREATE VIEW Data AS SELECT * FROM Isi;"},
        {"recursive view",
         "DROP TABLE Data; CREATE VIEW Data (Hari, Jam, Data, Ket, idHr, id) AS WITH RECURSIVE n(i) AS "
         "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT 'SENIN', '07:00:00', 'x', 'y', 1, i FROM n;"},
        {"trigger on insert", "CREATE TRIGGER kosongkan AFTER INSERT ON Data BEGIN DELETE FROM Data; END;"},
        {"trigger on delete", "CREATE TRIGGER simpan BEFORE DELETE ON Data BEGIN SELECT RAISE(IGNORE); END;"},
        {"view beside Data", "CREATE VIEW Ringkas AS SELECT Hari, Jam FROM Data;"},
        {"extra column", "ALTER TABLE Data ADD COLUMN Lain TEXT;"},
        {"hidden generated column", "ALTER TABLE Data ADD COLUMN Dua INTEGER GENERATED ALWAYS AS (id * 2) VIRTUAL;"},
        {"missing column", "DROP INDEX DataId; ALTER TABLE Data DROP COLUMN id;"},
        {"virtual table", "DROP TABLE Data; CREATE VIRTUAL TABLE Data USING fts5(Hari, Jam, Suara, Ket, idHr, id); "
                          "INSERT INTO Data VALUES ('SENIN', '07:00:00', 'x', 'y', 1, 1);"},
        {"virtual calendar table", "CREATE VIRTUAL TABLE Kalender USING fts5(Mulai, Sampai, Jadwal, Ket);"},
    };
    return all;
}

bool writeCraftedSchedule(const QString& path, const CraftedSchedule& crafted)
{
    // The shipped file is written first so the SQL always changes a complete schedule; if that
    // write fails, false comes back before SQLite is touched.
    if (!writeFile(path, bytesOf(EngineTestProgram::shippedSchedule())))
        return false;
    sqlite3* db = nullptr;
    // && short-circuits, so the SQL runs only on an opened database; sqlite3_exec runs the
    // statements in order and stops at the first that fails, leaving the earlier ones applied.
    bool made = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, crafted.sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed whether or not the open succeeded, since sqlite3_open can hand back a handle even
    // when it fails.
    sqlite3_close(db);
    return made;
}
