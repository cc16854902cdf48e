#pragma once

class Database;

// The tables of the named timetables and the calendar, beside table Data.
// Made on the first write that needs them, so a file is unchanged until a
// school uses them and the regular week never depends on them. Private to the store.
namespace PlanTables {
void create(Database& database);
} // namespace PlanTables
