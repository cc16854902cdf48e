#include "CommandLine.h"

#include "bell/BellCheck.h"
#include "bell/BellJournal.h"
#include "bell/NextBells.h"
#include "bell/PlannedDays.h"
#include "platform/Clock.h"
#include "shell/ProgramFolder.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "Version.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <functional>

namespace {
const QStringList kOptions{QStringLiteral("--help"),  QStringLiteral("-h"),     QStringLiteral("--version"),
                           QStringLiteral("--check"), QStringLiteral("--next"), QStringLiteral("--kalender")};

void print(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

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

// Runs an answer on the schedule opened for reading only; a schedule that cannot be read is said on stderr.
int withSchedule(const CommandLine::Facilities& with, const std::function<QString(ScheduleConnection&)>& answer)
{
    const ProgramFolder& folder = with.folder;
    ScheduleConnection connection;
    try {
        connection.openReadOnly(folder.databasePath());
        print(answer(connection));
        return 0;
    } catch (const DatabaseError& error) {
        print(QStringLiteral("Jadwal \"%1\" tidak dapat dibaca: %2 - %3\n")
                  .arg(folder.databasePath())
                  .arg(error.number())
                  .arg(error.meaning()),
              stderr);
        return 1;
    }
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
                          "  --version  tampilkan versi Lakri\n"
                          "  --help     tampilkan bantuan ini\n"
                          "\n"
                          "Jurnal bel (kapan setiap bel berbunyi, dan mengapa tidak): %1\n")
        .arg(BellJournal::defaultFilePath());
}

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
    }
    return 0;
}

} // namespace CommandLine
