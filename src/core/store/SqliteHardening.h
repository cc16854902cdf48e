#pragma once

struct sqlite3;

// A schedule file may come from anywhere (a USB stick, a colleague, a
// crafted file): nothing stored in it may run code or change what our
// statements do. Every connection the program opens gets these settings
// before its first statement: defensive mode, an untrusted schema, no
// extensions, and no triggers or views of the file's own.
namespace SqliteHardening {
// Throws DatabaseError when SQLite refuses a setting.
void harden(sqlite3* handle);
} // namespace SqliteHardening
