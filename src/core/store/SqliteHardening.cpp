#include "SqliteHardening.h"

#include "DatabaseError.h"

#include <sqlite3.h>

namespace SqliteHardening {

void harden(sqlite3* handle)
{
    struct Setting
    {
        int option;
        int value;
    };
    // Defensive: no writable schema, no journal tricks that can corrupt the file.
    // Untrusted schema: functions with side effects cannot run from the file's schema.
    // Triggers and views stored in the file never run: the schedule is one plain table.
    static constexpr Setting kSettings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                                            {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                                            {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                            {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
    for (const Setting& setting : kSettings) {
        int now = -1;
        const int rc = sqlite3_db_config(handle, setting.option, setting.value, &now);
        if (rc != SQLITE_OK)
            throw DatabaseError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        if (now != setting.value)
            throw DatabaseError(SQLITE_MISUSE, QStringLiteral("SQLite did not take setting %1").arg(setting.option));
    }
}

} // namespace SqliteHardening
