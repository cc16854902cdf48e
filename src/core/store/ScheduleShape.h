#pragma once

struct sqlite3;

// What makes a file a schedule this program opens: one plain table Data with
// the six columns in order, and nothing stored that runs by itself. A view
// named Data answers PRAGMA table_info like a table, and a recursive one never
// finishes a lookup; a trigger turns our own insert into something else.
// The named timetables' and the calendar's tables, when the file has them,
// must be plain tables as well.
namespace ScheduleShape {
// Reads only the file's schema, never table Data itself. Throws DatabaseError:
// SQLITE_NOTADB when the file is no schedule, SQLite's error when it cannot be read.
void require(sqlite3* handle);
} // namespace ScheduleShape
