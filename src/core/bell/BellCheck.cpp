/*
 * Checks the schedule, the calendar, the power-off setting, the day names, the system and the bell
 * journal. Each check appends findings of kind Ok, Problem or Note to one CheckReport, and
 * CheckReport::text renders them with a tag on each line and a closing count of problems. The
 * schedule checks open their own read-only connections to the path run records, while the others
 * read the inputs in m_in. run calls the checks in a fixed order, which is also the order of the
 * findings in the text. Only Problem findings are counted.
 */
#include "BellCheck.h"

#include "BellTrigger.h"
#include "platform/ErrorText.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "platform/PowerOff.h"
#include "platform/SoundFailure.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/PowerOffTime.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "SilentBells.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

namespace {

using Kind = CheckFinding::Kind;

// Entries without a number show as "?" in every message.
QString idText(qint64 id)
{
    return id == BellEntry::kUnnumbered ? QStringLiteral("?") : QString::number(id);
}

QString describe(const BellEntry& entry)
{
    // E.g. entry 12 on Senin at 07:30:00 with the note "Masuk" reads "Entri 12 (Senin 07:30:00,
    // "Masuk")"; an empty note adds nothing.
    QString text = QStringLiteral("Entri %1 (%2 %3").arg(idText(entry.id), entry.day, entry.time);
    if (!entry.note.isEmpty())
        text += QStringLiteral(", \"%1\"").arg(entry.note);
    return text + QLatin1Char(')');
}

// "3, 7 dan 12", or the first few and how many more.
QString idList(const QStringList& ids)
{
    // E.g. the ids 3, 7 and 12 give "3, 7 dan 12"; seven ids show the first five followed by "dan
    // 2 entri lainnya".
    constexpr int kShown = 5;
    if (ids.size() == 1)
        return ids.first();
    if (ids.size() <= kShown)
        return ids.mid(0, ids.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" dan ") + ids.last();
    return ids.mid(0, kShown).join(QStringLiteral(", ")) +
           QStringLiteral(" dan %1 entri lainnya").arg(ids.size() - kShown);
}

const QString& dayList()
{
    // Built once on first use and kept for the rest of the program.
    static const QString list = DayNames::all().join(QStringLiteral(", "));
    return list;
}

} // namespace

int CheckReport::problemCount() const
{
    // Ok and Note findings do not count; the closing line of text depends on this number alone.
    return int(
        std::count_if(findings.begin(), findings.end(), [](const CheckFinding& f) { return f.kind == Kind::Problem; }));
}

QString CheckReport::text() const
{
    // E.g. a schedule of 40 entries starts with its path and "(40 entri)", followed by a blank
    // line.
    QString text = QStringLiteral("Jadwal: %1 (%2 entri)\n\n").arg(schedulePath).arg(entryCount);
    for (const CheckFinding& finding : findings) {
        switch (finding.kind) {
        case Kind::Ok:
            text += QStringLiteral("[OK]      ");
            break;
        case Kind::Problem:
            text += QStringLiteral("[MASALAH] ");
            break;
        case Kind::Note:
            text += QStringLiteral("[CATATAN] ");
            break;
        }
        text += finding.text + QLatin1Char('\n');
    }
    const int problems = problemCount();
    text += QLatin1Char('\n');
    // The closing verdict ignores Notes, so a report that has only Notes still ends with the
    // no-problems line.
    text += problems == 0 ? QStringLiteral("Tidak ditemukan masalah: bel siap berbunyi.\n")
                          : QStringLiteral("Ditemukan %1 masalah.\n").arg(problems);
    return text;
}

CheckReport BellCheck::run()
{
    CheckReport report;
    // Set before any check runs, because checkSchedule and checkCalendar both open the schedule
    // from this path.
    report.schedulePath = m_in.folder.databasePath();
    checkSchedule(report);
    checkCalendar(report);
    checkPowerOff(report);
    checkLocale(report);
    checkSystem(report);
    checkJournal(report);
    return report;
}

// Reports entries that can never ring, either because the day or time is invalid or because an
// earlier entry takes the same second, and then hands over to checkSounds.
void BellCheck::checkSchedule(CheckReport& report)
{
    // A missing file adds one Problem and skips the sound check as well.
    if (!QFileInfo::exists(report.schedulePath)) {
        report.findings.append(
            {Kind::Problem,
             QStringLiteral("Berkas jadwal \"%1\" tidak ada: Lakri tidak dapat berjalan.").arg(report.schedulePath)});
        return;
    }
    ScheduleConnection connection;
    QList<BellEntry> entries;
    try {
        // Opened read-only, so the check makes no change to the file it reports on.
        connection.openReadOnly(report.schedulePath);
        entries = connection.timetable().listAll();
    } catch (const DatabaseError& error) {
        report.findings.append({Kind::Problem, QStringLiteral("Berkas jadwal \"%1\" tidak dapat dibaca: %2 - %3")
                                                   .arg(report.schedulePath)
                                                   .arg(error.number())
                                                   .arg(error.meaning())});
        return;
    }
    report.entryCount = int(entries.size());
    if (entries.isEmpty()) {
        report.findings.append({Kind::Note, QStringLiteral("Jadwal tidak berisi entri: tidak ada bel yang berbunyi.")});
        // Called even without regular entries, because the other timetables are still read and
        // their sound files checked.
        checkSounds(report, connection, entries); // the other timetables may have some
        return;
    }

    // Entries that can never ring, and which second each ringing one takes.
    int neverRing = 0;
    // QMap orders its keys by day number and then by time text, so shadowed entries are reported
    // day by day through the week.
    QMap<std::pair<int, QString>, QList<qint64>> bySecond; // (day number, time) -> ids, in listing order
    QHash<qint64, BellEntry> byId;
    for (const BellEntry& entry : entries) {
        byId.insert(entry.id, entry);
        // A day number of 0 is what marks a day text matching no known day name. Such an entry is
        // reported and kept out of bySecond.
        const int dayNumber = Timetable::dayNumberOf(entry.day);
        if (dayNumber == 0) {
            ++neverRing;
            report.findings.append(
                {Kind::Problem,
                 QStringLiteral("%1: hari \"%2\" bukan salah satu dari %3, jadi entri ini tidak pernah berbunyi.")
                     .arg(describe(entry), entry.day, dayList())});
            continue;
        }
        // A time that is not in the two-digit HH:MM:SS form, e.g. "7:30:00", is reported and kept
        // out of bySecond.
        if (!TimeText::isValid(entry.time)) {
            ++neverRing;
            report.findings.append(
                {Kind::Problem,
                 QStringLiteral("%1: jam \"%2\" bukan jam yang sah (JJ:MM:DD dengan dua angka, misalnya 07:30:00), "
                                "jadi entri ini tidak pernah berbunyi.")
                     .arg(describe(entry), entry.time)});
            continue;
        }
        // Only entries that could ring reach this map, so the duplicate search below sees valid
        // days and times only.
        bySecond[{dayNumber, entry.time}].append(entry.id);
    }
    // Two entries in one second: the day's first rings (as the bell reads the day), the others never do.
    int shadowed = 0;
    QHash<int, QList<BellEntry>> ringing; // day number -> its entries as the bell reads them
    for (auto it = bySecond.cbegin(); it != bySecond.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        // The first id in listing order is the fallback. It is replaced by the id that the day's
        // ringing order puts first at this time.
        qint64 first = it.value().first();
        try {
            const int day = it.key().first;
            // Each day's ringing order is read at most once, however many of its seconds are
            // shared. After a read error it is tried again for the next shared second.
            if (!ringing.contains(day))
                ringing.insert(day, connection.timetable().ringingOn(DayNames::name(day)));
            // std::as_const keeps the range-for from calling QHash's non-const begin on the cached
            // list.
            for (const BellEntry& entry : std::as_const(ringing[day])) {
                if (entry.time == it.key().second) {
                    first = entry.id;
                    break;
                }
            }
        } catch (const DatabaseError& error) {
            // The first stored entry is then named as the one that rings.
            qCWarning(lcBell) << "--check: the day's order of entries cannot be read:" << error.number()
                              << error.description();
        }
        // Every id of a shared second except the one that rings is a Problem. E.g. three entries
        // at Senin 07:00:00 give two findings.
        for (const qint64 id : it.value()) {
            if (id == first)
                continue;
            ++shadowed;
            report.findings.append(
                {Kind::Problem, QStringLiteral("%1: entri %2 jatuh pada detik yang sama dan berbunyi "
                                               "lebih dulu, jadi entri ini tidak pernah berbunyi.")
                                    .arg(describe(byId.value(id)), idText(first))});
        }
    }
    // The Ok finding needs both counts at zero; a single bad entry replaces it with that entry's
    // Problem.
    if (neverRing == 0 && shadowed == 0)
        report.findings.append({Kind::Ok, QStringLiteral("Semua %1 entri memiliki hari dan jam yang sah, tanpa "
                                                         "dua entri pada detik yang sama.")
                                              .arg(entries.size())});

    checkSounds(report, connection, entries);
}

// Gathers the regular entries passed in together with every other timetable's entries, groups them
// by resolved sound path, and reports entries with no sound, files that are missing or empty, and
// files the probe cannot play.
void BellCheck::checkSounds(CheckReport& report, ScheduleConnection& connection, const QList<BellEntry>& regular)
{
    // Every timetable's entries, not only those the calendar uses soon: a RAMADAN week is
    // prepared before its range is added, and a file lost meanwhile must show up then.
    QList<std::pair<QString, QList<BellEntry>>> timetables{{CalendarRange::kRegular, regular}};
    // If the list of names or a timetable cannot be read, one Problem says so. The regular
    // entries, and the timetables read before the failure, are still checked.
    try {
        for (const QString& name : connection.timetableNames().list()) {
            if (name != CalendarRange::kRegular)
                timetables.append({name, connection.timetable(name).listAll()});
        }
    } catch (const DatabaseError& error) {
        report.findings.append(
            {Kind::Problem, QStringLiteral("Jadwal selain %1 tidak dapat dibaca, jadi berkas suaranya tidak "
                                           "diperiksa: %2 - %3")
                                .arg(CalendarRange::kRegular)
                                .arg(error.number())
                                .arg(error.meaning())});
    }
    // Each distinct file once, with the entries that use it by timetable (REGULER's ids bare, as ever).
    QStringList paths;
    // Timetables are read one after another, so each path holds at most one (timetable, ids) pair
    // per timetable, in reading order.
    QHash<QString, QList<std::pair<QString, QStringList>>> users;
    auto usersText = [&](const QString& path) {
        QStringList parts;
        for (const auto& [name, ids] : users.value(path))
            parts << (name == CalendarRange::kRegular ? QStringLiteral("entri %1")
                                                      : QStringLiteral("jadwal %2 entri %1"))
                         .arg(idList(ids), name);
        return parts.join(QStringLiteral("; "));
    };
    for (const auto& [name, entries] : std::as_const(timetables)) {
        QStringList noSound;
        for (const BellEntry& entry : entries) {
            // A sound text made only of blanks counts as no sound. The entry is listed and no path
            // is resolved for it.
            if (entry.sound.trimmed().isEmpty()) {
                noSound.append(idText(entry.id));
                continue;
            }
            const QString path = m_in.folder.soundPath(entry.sound);
            // paths keeps each file once, in first-seen order, while users records every use of
            // it.
            if (!users.contains(path))
                paths.append(path);
            auto& byTimetable = users[path];
            if (byTimetable.isEmpty() || byTimetable.last().first != name)
                byTimetable.append({name, {}});
            byTimetable.last().second.append(idText(entry.id));
        }
        if (!noSound.isEmpty())
            report.findings.append(
                {Kind::Problem,
                 (name == CalendarRange::kRegular ? QStringLiteral("Entri %1") : QStringLiteral("Jadwal %2: entri %1"))
                         .arg(idList(noSound), name) +
                     QStringLiteral(" tidak memiliki berkas suara: belnya tidak terdengar.")});
    }
    QStringList missing;
    QStringList present;
    for (const QString& path : paths) {
        // Failures at the file level, missing or zero bytes, are found first; only files that pass
        // go on to the probe below.
        const SoundFailure failure = SoundFailures::ofFile(path);
        if (failure == SoundFailure::None) {
            present.append(path);
            continue;
        }
        missing.append(path);
        report.findings.append(
            {Kind::Problem,
             (failure == SoundFailure::FileEmpty
                  ? QStringLiteral("Berkas suara \"%1\" kosong (0 byte; dipakai %2): bel ini tidak terdengar.")
                  : QStringLiteral("Berkas suara \"%1\" tidak ada (dipakai %2): bel ini tidak terdengar."))
                 .arg(path, usersText(path))});
    }
    // Read by index against present: an empty text, or an index past the end, which value() turns
    // into an empty text, means the file plays.
    const QStringList problems = m_in.sounds.problems(present);
    int undecodable = 0;
    for (qsizetype i = 0; i < present.size(); ++i) {
        if (problems.value(i).isEmpty())
            continue;
        ++undecodable;
        report.findings.append(
            {Kind::Problem, QStringLiteral("Berkas suara \"%1\" tidak dapat diputar (%2; dipakai %3): "
                                           "bel ini tidak terdengar.")
                                .arg(present.at(i), problems.value(i), usersText(present.at(i)))});
    }
    // The Ok finding needs at least one file, so a schedule with no sounds at all adds only the
    // no-sound Problems here.
    if (missing.isEmpty() && undecodable == 0 && !paths.isEmpty())
        report.findings.append(
            {Kind::Ok, QStringLiteral("Semua %1 berkas suara ada dan dapat diputar.").arg(paths.size())});
}

// Checks every calendar range that is not over yet against the timetables it names, then notes
// weekdays that other timetables leave silent while the regular week rings them.
void BellCheck::checkCalendar(CheckReport& report)
{
    ScheduleConnection connection;
    QList<CalendarRange> ranges;
    QStringList names;
    try {
        connection.openReadOnly(report.schedulePath);
        ranges = connection.calendar().list();
        names = connection.timetableNames().list();
    } catch (const DatabaseError&) {
        return; // the schedule's own finding says why
    }
    // The weekdays (1..7) on which a timetable rings at least one bell, as the bell reads a day.
    QHash<QString, QSet<int>> ringingDays;
    // Memoised per timetable name, so each timetable's seven days are read once.
    auto daysOf = [&](const QString& name) -> const QSet<int>& {
        auto found = ringingDays.find(name);
        if (found != ringingDays.end())
            return found.value();
        QSet<int> days;
        Timetable timetable = connection.timetable(name);
        // A weekday counts as ringing only if one of its entries has a valid time text; entries
        // that can never ring leave the day silent.
        for (int day = 1; day <= 7; ++day) {
            const QList<BellEntry> entries = timetable.ringingOn(m_in.locale.longDayName(day));
            if (std::any_of(entries.begin(), entries.end(),
                            [](const BellEntry& entry) { return TimeText::isValid(entry.time); }))
                days.insert(day);
        }
        return ringingDays.insert(name, days).value();
    };
    auto period = [this](const CalendarRange& range) {
        // A one-day range shows one date; a longer range shows its first and last dates joined.
        return range.first == range.last
                   ? m_in.locale.dateText(range.first)
                   : QStringLiteral("%1 sampai %2")
                         .arg(m_in.locale.dateText(range.first), m_in.locale.dateText(range.last));
    };
    int problems = 0;
    for (const CalendarRange& range : std::as_const(ranges)) {
        // Holiday ranges, ranges of the regular timetable and ranges that ended before today are
        // skipped.
        if (range.isHoliday() || range.timetable == CalendarRange::kRegular || range.last < m_today)
            continue;
        // A range that names a timetable which does not exist is a Problem, and the day scan below
        // is skipped for it.
        if (!names.contains(range.timetable)) {
            ++problems;
            report.findings.append(
                {Kind::Problem, QStringLiteral("Kalender %1: jadwal \"%2\" tidak ada, jadi pada hari itu jadwal %3 "
                                               "yang berbunyi.")
                                    .arg(period(range), range.timetable, CalendarRange::kRegular)});
            continue;
        }
        // The days this range decides (a shorter or later one may cover some), up to a year ahead.
        bool usedOnADayWithBells = false;
        bool used = false;
        // Starts at today for a range already under way. The scan stops a year ahead, or at the
        // first day the range decides that has bells.
        const QDate from = std::max(range.first, m_today);
        for (QDate date = from; date <= range.last && from.daysTo(date) < 366 && !usedOnADayWithBells;
             date = date.addDays(1)) {
            // A date counts only when SchoolCalendar::choose picks this range for it; days that
            // another range decides are skipped.
            if (SchoolCalendar::choose(ranges, date).rangeId != range.id)
                continue;
            used = true;
            usedOnADayWithBells = daysOf(range.timetable).contains(date.dayOfWeek());
        }
        // Reported only when the range decides at least one scanned day and none of those falls on
        // a weekday its timetable rings. E.g. a one-day range on a Sunday, with a timetable that
        // rings Monday to Friday, is a Problem.
        if (used && !usedOnADayWithBells) {
            ++problems;
            report.findings.append(
                {Kind::Problem, QStringLiteral("Kalender %1: jadwal %2 tidak berisi bel untuk hari-hari itu, jadi "
                                               "tidak ada bel yang berbunyi. Isi jadwalnya, atau jadikan %3.")
                                    .arg(period(range), range.timetable, CalendarRange::kHoliday)});
        }
    }
    // A weekday the regular week rings and another timetable leaves silent may be meant (a short day), or forgotten.
    const QSet<int>& regular = daysOf(CalendarRange::kRegular);
    // Compared weekday by weekday against the regular timetable, and reported as a Note, not a
    // Problem.
    for (const QString& name : std::as_const(names)) {
        if (name == CalendarRange::kRegular)
            continue;
        QStringList silent;
        for (int day = 1; day <= 7; ++day) {
            if (regular.contains(day) && !daysOf(name).contains(day))
                silent << DayNames::name(day);
        }
        if (!silent.isEmpty())
            report.findings.append(
                {Kind::Note, QStringLiteral("Jadwal %1 tidak berisi bel untuk hari %2, sedangkan jadwal %3 berisi bel "
                                            "pada hari itu.")
                                 .arg(name, silent.join(QStringLiteral(", ")), CalendarRange::kRegular)});
    }
    // The Ok line needs at least one range and no Problem from this check; Notes do not block it.
    if (!ranges.isEmpty() && problems == 0)
        report.findings.append(
            {Kind::Ok, QStringLiteral("Kalender berisi %1 rentang tanggal; jadwal yang dipakainya ada dan berisi bel.")
                           .arg(ranges.size())});
}

void BellCheck::checkPowerOff(CheckReport& report)
{
    const std::optional<PowerOffTime> time = m_in.settings.powerOffTime();
    // A stored text the bell cannot read never powers off: staff are told what to write instead.
    const QString stored = m_in.settings.storedText(SettingsKeys::ShutD);
    // Only a non-empty text that the key rejects is a Problem. A text the key accepts that still
    // yields no time, like an empty one, ends in the no-automatic-power-off Ok line.
    if (!time && !stored.isEmpty() && !SettingsKeys::ShutD.accepts(stored)) {
        report.findings.append({Kind::Problem, QStringLiteral("Waktu mematikan komputer \"%1\" tidak pernah tercapai: "
                                                              "tulis jam dan menit dengan dua angka, misalnya 13:30.")
                                                   .arg(stored)});
        return;
    }
    if (!time) {
        report.findings.append({Kind::Ok, QStringLiteral("Komputer tidak dimatikan otomatis.")});
        return;
    }
    // The stored HH:MM text. The messages add ":00" because the power-off happens at second zero
    // of that minute.
    const QString powerOff = time->stored();
    const QString program = PowerOff::program();
    // Only whether the command can be found is checked; it is not run.
    if (!m_in.facts.powerOffCommandFound(program)) {
        report.findings.append(
            {Kind::Problem, QStringLiteral("Komputer seharusnya dimatikan pukul %1:00, tetapi perintah "
                                           "\"%2\" tidak ditemukan.")
                                .arg(powerOff, program)});
        return;
    }
    report.findings.append(
        {Kind::Ok, QStringLiteral("Komputer dimatikan otomatis setiap hari pukul %1:00.").arg(powerOff)});
}

void BellCheck::checkLocale(CheckReport& report)
{
    QStringList wrong;
    for (int day = 1; day <= 7; ++day) {
        const QString regional = m_in.locale.longDayName(day);
        // Each of the seven locale names must match the schedule's name for the same weekday by
        // Timetable::dayMatches. Every mismatch is listed in a single Problem.
        if (!Timetable::dayMatches(regional, DayNames::name(day)))
            wrong.append(QStringLiteral("\"%1\" untuk %2").arg(regional, DayNames::name(day)));
    }
    const QString locale = m_in.facts.timeLocale();
    if (wrong.isEmpty()) {
        report.findings.append(
            {Kind::Ok, QStringLiteral("Nama hari dari pengaturan bahasa (%1) cocok dengan jadwal.").arg(locale)});
        return;
    }
    report.findings.append(
        {Kind::Problem, QStringLiteral("Nama hari dari pengaturan bahasa (%1) tidak cocok dengan jadwal: %2. Pada hari "
                                       "itu tidak ada bel yang berbunyi. Pilih bahasa Indonesia (id_ID.UTF-8) untuk "
                                       "waktu, misalnya LC_TIME=id_ID.UTF-8.")
                            .arg(locale, wrong.join(QStringLiteral(", ")))});
}

void BellCheck::checkSystem(CheckReport& report)
{
    // Synchronised is Ok, NotSynchronised is a Problem, and a state that cannot be found out is
    // only a Note.
    switch (m_in.facts.clockSync()) {
    case SystemFacts::ClockSync::Synchronised:
        report.findings.append({Kind::Ok, QStringLiteral("Jam komputer tersinkron dengan server waktu.")});
        break;
    case SystemFacts::ClockSync::NotSynchronised:
        report.findings.append(
            {Kind::Problem, QStringLiteral("Jam komputer tidak tersinkron dengan server waktu: bel bisa berbunyi "
                                           "terlalu cepat atau terlambat. Aktifkan sinkronisasi waktu, misalnya "
                                           "\"timedatectl set-ntp true\".")});
        break;
    case SystemFacts::ClockSync::Unknown:
        report.findings.append(
            {Kind::Note, QStringLiteral("Tidak dapat diketahui apakah jam komputer tersinkron dengan server waktu.")});
        break;
    }

    QString output;
    // The output text appears only in the Ok line, when audioOutput returns true.
    if (m_in.facts.audioOutput(output))
        report.findings.append({Kind::Ok, QStringLiteral("Keluaran suara tersedia (%1).").arg(output)});
    else
        report.findings.append(
            {Kind::Problem, QStringLiteral("Tidak ada keluaran suara yang dapat dibuka: bel tidak "
                                           "terdengar. Periksa pengeras suara dan pengaturan suara.")});
    // Adds a finding only when a network output is known. An unreachable one is a Problem that
    // names where it is and why it failed.
    if (const std::optional<SystemFacts::NetworkOutput> network = m_in.facts.networkOutput()) {
        if (network->reachable)
            report.findings.append({Kind::Ok, QStringLiteral("Keluaran %1 tersedia (%2): bel terjadwal dikirim %3 ms "
                                                             "sebelum detiknya.")
                                                  .arg(network->name, network->where)
                                                  .arg(network->leadMs)});
        else
            report.findings.append(
                {Kind::Problem, QStringLiteral("Keluaran %1 tidak dapat dipakai (%2): %3. Bel berbunyi di keluaran "
                                               "suara komputer ini sampai server %1 berjalan lagi.")
                                    .arg(network->name, network->where, network->why)});
    }

    // Of all copies ringing from this schedule (other users', the bell box) one rings.
    const std::optional<BellRinger> ringer = m_in.facts.bellRinger();
    // A pid of 0 means not running for this user. That is a Note when another copy rings from the
    // schedule, and a Problem when nothing does.
    if (const qint64 pid = m_in.facts.runningPid())
        report.findings.append({Kind::Ok, QStringLiteral("Lakri sedang berjalan (proses %1).").arg(pid)});
    else if (ringer)
        report.findings.append({Kind::Note, QStringLiteral("Lakri tidak sedang berjalan untuk pengguna ini; bel "
                                                           "dibunyikan oleh Lakri lain.")});
    else
        report.findings.append(
            {Kind::Problem, QStringLiteral("Lakri tidak sedang berjalan untuk pengguna ini: tidak ada "
                                           "bel yang berbunyi sampai Lakri dijalankan.")});
    // The ringer line is added on top of the running line, whichever that was.
    if (ringer)
        report.findings.append({Kind::Ok, QStringLiteral("Bel dibunyikan oleh %1.").arg(ringer->text())});

    checkAutostart(report);
}

void BellCheck::checkJournal(CheckReport& report)
{
    // An empty journal path skips the journal check without any finding.
    if (m_journalPath.isEmpty())
        return;
    const SilentBells journal = SilentBells::read(m_journalPath, m_today);
    // With no earlier day and no bells today, one Note is the only finding.
    if (!journal.lastDay.date.isValid() && journal.today.bells == 0) {
        report.findings.append({Kind::Note, QStringLiteral("Jurnal bel belum mencatat bel.")});
        return;
    }
    // Past bells are no problem of the computer as it is now: said as a note.
    const auto tell = [&](const JournalDay& day, const QString& when) {
        // A day with no bells adds nothing. A day with silent bells is one Note that lists each
        // silent bell's time, sound and reason on its own line.
        if (day.bells == 0)
            return;
        if (day.silent.isEmpty()) {
            report.findings.append({Kind::Ok, QStringLiteral("Semua %1 bel %2 berbunyi.").arg(day.bells).arg(when)});
            return;
        }
        QString text =
            QStringLiteral("%1 dari %2 bel %3 tidak berbunyi:").arg(day.silent.size()).arg(day.bells).arg(when);
        for (const SilentBell& bell : day.silent)
            text += QStringLiteral("\n            %1  %2: %3").arg(bell.time, bell.sound, bell.reason);
        report.findings.append({Kind::Note, text});
    };
    const JournalDay& last = journal.lastDay;
    // The last earlier journal day is told first, then today.
    if (last.date.isValid())
        tell(last, QStringLiteral("pada %1 %2")
                       .arg(m_in.locale.longDayName(last.date.dayOfWeek()), m_in.locale.dateText(last.date)));
    tell(journal.today, QStringLiteral("hari ini"));
}

void BellCheck::checkAutostart(CheckReport& report)
{
    using Verdict = StartupEntry::Inspection::Verdict;
    const StartupEntry::Inspection entry = m_in.facts.startsWithDesktop();
    // Added to the end of each Problem below, so every unusable entry ends with the same advice.
    const QString fix = QStringLiteral(" Lakri tidak berjalan otomatis saat desktop dimulai. Perbaiki di Pengaturan: "
                                       "matikan lalu nyalakan lagi \"Jalankan Lakri saat windows dimulai\".");
    // Missing is only a Note; Empty, Unreadable and OtherProgram are Problems that carry the
    // advice.
    switch (entry.verdict) {
    case Verdict::StartsProgram:
        report.findings.append({Kind::Ok, QStringLiteral("Lakri berjalan otomatis saat desktop dimulai.")});
        return;
    case Verdict::Missing:
        report.findings.append(
            {Kind::Note, QStringLiteral("Lakri tidak berjalan otomatis saat desktop dimulai: setelah "
                                        "komputer dinyalakan, Lakri harus dijalankan sendiri.")});
        return;
    case Verdict::Empty:
        report.findings.append(
            {Kind::Problem, QStringLiteral("Berkas autostart \"%1\" kosong.").arg(entry.file) + fix});
        return;
    case Verdict::Unreadable:
        report.findings.append({Kind::Problem, QStringLiteral("Berkas autostart \"%1\" tidak dapat dibaca (%2 - %3).")
                                                       .arg(entry.file)
                                                       .arg(entry.error)
                                                       .arg(ErrorText::forSystemError(entry.error)) +
                                                   fix});
        return;
    case Verdict::OtherProgram:
        // An entry that names no program and one that names another program get different texts;
        // the second also shows this program's own path.
        report.findings.append(
            {Kind::Problem,
             (entry.startedProgram.isEmpty()
                  ? QStringLiteral("Berkas autostart \"%1\" tidak menyebut program yang dijalankan.").arg(entry.file)
                  : QStringLiteral("Berkas autostart \"%1\" menjalankan \"%2\", bukan Lakri yang terpasang di \"%3\".")
                        .arg(entry.file, entry.startedProgram, QCoreApplication::applicationFilePath())) +
                 fix});
        return;
    }
}
