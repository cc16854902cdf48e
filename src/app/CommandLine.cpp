/*
 * Answers the terminal options by scanning the arguments in order and running the first one it
 * recognises; each answer prints its text and returns an exit status. Failures of the schedule, of
 * a file or of the import give 1, and a missing or unusable argument gives 2; --check takes its
 * status from its report. The read-only answers open the schedule through withSchedule, and only
 * the calendar import opens it for writing. All text goes through print, as UTF-8 and flushed at
 * once.
 */
#include "CommandLine.h"

#include "bell/BellCheck.h"
#include "bell/BellJournal.h"
#include "bell/NextBells.h"
#include "bell/PlannedDays.h"
#include "calendar/IcsTransfer.h"
#include "platform/Clock.h"
#include "platform/ErrorText.h"
#include "shell/ProgramFolder.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "Version.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <optional>

namespace {
// These are the exact strings isAnswered looks for. Any option that answer() handles must also be
// listed here, or the program starts as usual instead of answering it. Values such as a file name
// or a day count are not listed.
const QStringList kOptions{QStringLiteral("--help"),           QStringLiteral("-h"),
                           QStringLiteral("--version"),        QStringLiteral("--check"),
                           QStringLiteral("--next"),           QStringLiteral("--kalender"),
                           QStringLiteral("--kalender-impor"), QStringLiteral("--kalender-ekspor")};

// The UTF-8 bytes are written directly, so no character in the text is read as a format. The flush
// makes each message appear before the next, even when stdout is a pipe and stderr is not.
void print(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The check is dated from the given clock, so a fake clock in the facilities gives a repeatable
// report. The version header comes first, then the report, then the journal path.
int check(const CommandLine::Facilities& with)
{
    BellCheck bellCheck({with.folder, with.settings, with.locale, with.facts, with.sounds},
                        BellJournal::defaultFilePath());
    bellCheck.setToday(with.clock.now().date());
    const CheckReport report = bellCheck.run();
    print(QStringLiteral("Pemeriksaan Lakri %1\n").arg(CommandLine::versionText()) + report.text() +
          QStringLiteral("Jurnal bel: %1\n").arg(BellJournal::defaultFilePath()));
    return report.exitStatus();
}

// The read-only answers and the export share this text: the schedule file's path, then the
// database error's number and meaning.
QString scheduleFailure(const CommandLine::Facilities& with, const DatabaseError& error)
{
    return QStringLiteral("Jadwal \"%1\" tidak dapat dibaca: %2 - %3\n")
        .arg(with.folder.databasePath())
        .arg(error.number())
        .arg(error.meaning());
}

// Runs an answer on the schedule opened for reading only; a schedule that cannot be read is said on stderr.
int withSchedule(const CommandLine::Facilities& with, const std::function<QString(ScheduleConnection&)>& answer)
{
    ScheduleConnection connection;
    // A DatabaseError thrown while opening or while building the answer ends here with status 1;
    // stdout then stays empty, because print runs only after answer returns.
    try {
        connection.openReadOnly(with.folder.databasePath());
        print(answer(connection));
        return 0;
    } catch (const DatabaseError& error) {
        print(scheduleFailure(with, error), stderr);
        return 1;
    }
}

// The file an option names: the next argument; none is said on stderr.
std::optional<QString> fileArgument(const QStringList& arguments, qsizetype at)
{
    // arguments.value returns an empty string past the end, so `lakri --kalender-impor` alone gets
    // the message too. A next word starting with '-' is taken as another option rather than a
    // file.
    const QString path = arguments.value(at + 1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('-'))) {
        print(QStringLiteral("Tulis nama berkas kalender sesudah %1, misalnya: lakri %1 kalender.ics\n")
                  .arg(arguments.at(at)),
              stderr);
        return std::nullopt;
    }
    return path;
}

// `--kalender-impor FILE`: what the tab's import does, without the question: the
// summary is printed, then every range is stored or none (status 1, and why).
int importCalendar(const QStringList& arguments, qsizetype at, const CommandLine::Facilities& with)
{
    // Status 2 for a missing file name, and 1 when the file cannot be used or the schedule cannot
    // be written.
    const std::optional<QString> path = fileArgument(arguments, at);
    if (!path)
        return 2;
    // The file is read and judged against today's date from the clock before the schedule is
    // opened, so a refused file never touches the database.
    const IcsFileRead read = IcsTransfer::readFile(*path, with.clock.now().date());
    if (read.refusal != IcsFileRead::Refusal::None || !read.import.readable) {
        print(read.refusalText(*path) + QStringLiteral("\nKalender tidak diubah.\n"), stderr);
        return 1;
    }
    ScheduleConnection connection;
    try {
        connection.open(with.folder.databasePath());
        // The summary, given the schedule's timetable names, is printed before anything is stored.
        // A file with no ranges ends here with status 0.
        print(IcsTransfer::summary(read.import, connection.timetableNames().list()) + u'\n');
        if (read.import.ranges.isEmpty())
            return 0;
        // A DatabaseError from storing also lands in the catch below, so the success line is
        // printed only after store returns.
        IcsTransfer::store(connection, read.import);
    } catch (const DatabaseError& error) {
        print(QStringLiteral("Kalender tidak diubah: jadwal \"%1\" tidak dapat ditulis: %2 - %3\n")
                  .arg(with.folder.databasePath())
                  .arg(error.number())
                  .arg(error.meaning()),
              stderr);
        return 1;
    }
    print(QStringLiteral("%1 rentang tanggal sudah disimpan ke kalender.\n").arg(read.import.ranges.size()));
    return 0;
}

// `--kalender-ekspor FILE`: the whole calendar written as the tab writes it; a
// failure keeps the old file and is said with what it means (status 1).
int exportCalendar(const QStringList& arguments, qsizetype at, const CommandLine::Facilities& with)
{
    const std::optional<QString> path = fileArgument(arguments, at);
    if (!path)
        return 2;
    // ranges is declared outside the try so that the list read from the schedule is still there
    // for the write below. The schedule is opened read-only because the export only reads it.
    QList<CalendarRange> ranges;
    ScheduleConnection connection;
    try {
        connection.openReadOnly(with.folder.databasePath());
        ranges = connection.calendar().list();
    } catch (const DatabaseError& error) {
        print(QStringLiteral("%1\n").arg(IcsTransfer::notExportedText(*path)) + scheduleFailure(with, error), stderr);
        return 1;
    }
    // A WriteResult that is false carries a system error code, which is printed both as text and
    // as its number.
    const WriteResult written = IcsTransfer::writeFile(*path, ranges);
    if (!written) {
        print(QStringLiteral("%1 %2 (kode %3)\n")
                  .arg(IcsTransfer::notExportedText(*path), ErrorText::forSystemError(written.error))
                  .arg(written.error),
              stderr);
        return 1;
    }
    print(IcsTransfer::exportedText(*path, ranges.size()) + u'\n');
    return 0;
}

int next(const CommandLine::Facilities& with)
{
    return withSchedule(with, [&](ScheduleConnection& connection) {
        return NextBells(connection, with.locale).report(with.clock.now());
    });
}

// `--kalender [HARI]`: the days from today on; HARI, when given, is 1..366.
int calendar(const QStringList& arguments, qsizetype at, const CommandLine::Facilities& with)
{
    // With no count, or when the next word starts with '-', kDefaultDays is used, so `--kalender
    // -5` takes -5 as a following option and gets the default. `--kalender 30` gives 30 days.
    // `--kalender abc` or `--kalender 0` prints the message and returns 2 without opening the
    // schedule.
    int days = PlannedDays::kDefaultDays;
    const QString count = arguments.value(at + 1);
    if (!count.isEmpty() && !count.startsWith(QLatin1Char('-'))) {
        bool number = false;
        days = count.toInt(&number);
        if (!number || days < 1 || days > PlannedDays::kMostDays) {
            print(QStringLiteral("Jumlah hari \"%1\" tidak dapat dipakai: tulis angka 1 sampai %2.\n")
                      .arg(count)
                      .arg(PlannedDays::kMostDays),
                  stderr);
            return 2;
        }
    }
    return withSchedule(with, [&](ScheduleConnection& connection) {
        return PlannedDays(connection, with.locale).report(with.clock.now().date(), days);
    });
}
} // namespace

namespace CommandLine {

bool isAnswered(const QStringList& arguments)
{
    // A match at any position counts, so `lakri foo --next` is answered. Matching is exact, so
    // `--next=1` is not.
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& a) { return kOptions.contains(a); });
}

QString versionText()
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(LakriVersion::kText), QLatin1String(LakriVersion::kRevision));
}

QString helpText()
{
    return QStringLiteral("Pemakaian: lakri [PILIHAN]\n"
                          "Bel sekolah otomatis. Tanpa pilihan, jam Lakri dijalankan.\n"
                          "\n"
                          "  --check    periksa jadwal dan komputer: apa saja yang membuat bel tidak berbunyi\n"
                          "             (status keluar 0: semua baik, 1: ada masalah)\n"
                          "  --next     bel yang masih akan berbunyi hari ini dan bel pertama besok\n"
                          "  --kalender [HARI]\n"
                          "             rencana 14 hari ke depan (atau HARI hari): tanggal, hari, jadwal atau\n"
                          "             LIBUR dengan keterangannya, dan jumlah bel\n"
                          "  --kalender-impor BERKAS.ics\n"
                          "             tambahkan hari libur dan jadwal khusus dari berkas kalender iCalendar:\n"
                          "             ringkasannya ditampilkan, lalu semua disimpan atau tidak sama sekali\n"
                          "  --kalender-ekspor BERKAS.ics\n"
                          "             simpan seluruh kalender sekolah ke berkas kalender iCalendar\n"
                          "  --version  tampilkan versi Lakri\n"
                          "  --help     tampilkan bantuan ini\n"
                          "\n"
                          "Jurnal bel (kapan setiap bel berbunyi, dan mengapa tidak): %1\n")
        .arg(BellJournal::defaultFilePath());
}

// The first known option from the left decides and any later ones are ignored, so `--next --check`
// answers only --next. Words that match no option, such as a file name or a day count, are passed
// over in the scan.
int answer(const QStringList& arguments, const Facilities& with)
{
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        const QString& argument = arguments.at(at);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            print(helpText());
            return 0;
        }
        if (argument == QLatin1String("--version")) {
            print(QStringLiteral("Lakri %1\n").arg(versionText()));
            return 0;
        }
        if (argument == QLatin1String("--check"))
            return check(with);
        if (argument == QLatin1String("--next"))
            return next(with);
        if (argument == QLatin1String("--kalender"))
            return calendar(arguments, at, with);
        if (argument == QLatin1String("--kalender-impor"))
            return importCalendar(arguments, at, with);
        if (argument == QLatin1String("--kalender-ekspor"))
            return exportCalendar(arguments, at, with);
    }
    // Reached only when no argument is one of the options. After isAnswered returned true this
    // cannot happen, since every entry of kOptions is matched above.
    return 0;
}

} // namespace CommandLine
