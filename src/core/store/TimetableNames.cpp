/*
 * Keeps the list of named timetables beside the built-in regular one. Names are normalized,
 * checked against reserved and taken names, and then created, renamed or removed, each inside one
 * database transaction. list and exists read DaftarJadwal only when that table exists, so a file
 * without it reports just the regular name. create makes the plan tables inside its transaction
 * before the first insert. Every check, including the exists call inside problemWith, compares the
 * normalized form of a name.
 */
#include "TimetableNames.h"

#include "CalendarRange.h"
#include "Database.h"
#include "PlanTables.h"
#include "Timetable.h"

namespace {
const QString kNames = QStringLiteral("DaftarJadwal");
} // namespace

// Maps each Problem to its message for the user. The final return covers only a value outside the
// enum.
QString TimetableNames::text(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Empty:
        return QStringLiteral("Nama jadwal belum diisi.");
    case Problem::TooLong:
        return QStringLiteral("Nama jadwal terlalu panjang (paling banyak %1 huruf).").arg(kMaxLength);
    case Problem::Reserved:
        return QStringLiteral("Nama %1 dan %2 sudah dipakai oleh program. Pilih nama lain.")
            .arg(CalendarRange::kRegular, CalendarRange::kHoliday);
    case Problem::Taken:
        return QStringLiteral("Jadwal dengan nama itu sudah ada. Pilih nama lain.");
    case Problem::Unknown:
        return QStringLiteral("Jadwal itu tidak ada lagi.");
    case Problem::Regular:
        return QStringLiteral("Jadwal %1 tidak dapat diganti namanya atau dihapus.").arg(CalendarRange::kRegular);
    }
    return QString();
}

QString TimetableNames::normalized(const QString& typed)
{
    // simplified trims both ends and collapses inner runs of whitespace to one space, so "  ujian
    // akhir " becomes "UJIAN AKHIR". Every lookup and write goes through this, which makes names
    // case-insensitive.
    return typed.simplified().toUpper();
}

QStringList TimetableNames::list()
{
    // The regular name comes first even when the table is missing, so the list is never empty.
    QStringList names{CalendarRange::kRegular};
    if (!m_db.hasTable(kNames))
        return names;
    for (QueryResult rows = m_db.query(QStringLiteral("SELECT Nama FROM DaftarJadwal ORDER BY Nama")); !rows.atEnd();
         rows.moveNext())
        names << rows.value(0);
    return names;
}

bool TimetableNames::exists(const QString& name, Database::Wait wait)
{
    const QString stored = normalized(name);
    // The regular timetable has no row in DaftarJadwal, so it is answered without touching the
    // database.
    if (stored == CalendarRange::kRegular)
        return true;
    // Short-circuits: a missing table means no added timetable exists, and the query is never run
    // against it.
    return m_db.hasTable(kNames, wait) &&
           !m_db.query(QStringLiteral("SELECT 1 FROM DaftarJadwal WHERE Nama = ?"), {stored}, wait).atEnd();
}

TimetableNames::Problem TimetableNames::problemWith(const QString& name)
{
    const QString stored = normalized(name);
    if (stored.isEmpty())
        return Problem::Empty;
    // Length is measured after normalizing, so spaces that were trimmed away do not count toward
    // kMaxLength.
    if (stored.size() > kMaxLength)
        return Problem::TooLong;
    if (stored == CalendarRange::kRegular || stored == CalendarRange::kHoliday)
        return Problem::Reserved;
    // exists is true for the regular name as well, but that case was already returned as Reserved
    // above.
    if (exists(stored))
        return Problem::Taken;
    return Problem::None;
}

TimetableNames::Problem TimetableNames::create(const QString& name, const QString& copyOf)
{
    const Problem problem = problemWith(name);
    if (problem != Problem::None)
        return problem;
    // The source is checked before anything is written. An empty copyOf means the new timetable
    // starts empty.
    if (!copyOf.isEmpty() && !exists(copyOf))
        return Problem::Unknown;
    const QString stored = normalized(name);
    // Table creation, the name row and the copied entries commit together, so a copy that throws
    // leaves no half-made timetable.
    m_db.transaction([&] {
        PlanTables::create(m_db);
        m_db.execute(QStringLiteral("INSERT INTO DaftarJadwal (Nama) VALUES (?)"), {stored});
        if (copyOf.isEmpty())
            return;
        // The source's stored entries are read under its normalized name and added one by one to
        // the new name.
        Timetable target(m_db, stored);
        for (const BellEntry& entry : Timetable(m_db, normalized(copyOf)).listStored())
            target.add(entry);
    });
    return Problem::None;
}

TimetableNames::Problem TimetableNames::rename(const QString& from, const QString& to)
{
    const QString old = normalized(from);
    if (old == CalendarRange::kRegular)
        return Problem::Regular;
    if (!exists(old))
        return Problem::Unknown;
    const QString stored = normalized(to);
    // Renaming to the same normalized name, such as a change of case only, succeeds without
    // writing. Without this step problemWith would report Taken for the timetable's own name.
    if (stored == old)
        return Problem::None;
    const Problem problem = problemWith(stored);
    if (problem != Problem::None)
        return problem;
    // The name list, the entries and the calendar ranges naming the timetable change in one
    // transaction, so they never disagree.
    m_db.transaction([&] {
        PlanTables::create(m_db);
        m_db.execute(QStringLiteral("UPDATE DaftarJadwal SET Nama = ? WHERE Nama = ?"), {stored, old});
        m_db.execute(QStringLiteral("UPDATE Jadwal SET Nama = ? WHERE Nama = ?"), {stored, old});
        m_db.execute(QStringLiteral("UPDATE Kalender SET Jadwal = ? WHERE Jadwal = ?"), {stored, old});
    });
    return Problem::None;
}

TimetableNames::Problem TimetableNames::remove(const QString& name)
{
    const QString stored = normalized(name);
    if (stored == CalendarRange::kRegular)
        return Problem::Regular;
    if (!exists(stored))
        return Problem::Unknown;
    m_db.transaction([&] {
        // Entries are removed before the name row. Calendar ranges that name the timetable are
        // left untouched.
        Timetable(m_db, stored).removeAll();
        m_db.execute(QStringLiteral("DELETE FROM DaftarJadwal WHERE Nama = ?"), {stored});
    });
    return Problem::None;
}

qsizetype TimetableNames::entryCount(const QString& name)
{
    // There is no existence check here: an unknown name is counted through Timetable like any
    // other.
    return Timetable(m_db, normalized(name)).count();
}
