#include "CommandLine.h"

#include "bell/BellCheck.h"
#include "bell/BellJournal.h"
#include "bell/NextBells.h"
#include "platform/Clock.h"
#include "shell/ProgramFolder.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "Version.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {
const QStringList kOptions{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
                           QStringLiteral("--check"), QStringLiteral("--next")};

void print(const QString& text, FILE* stream = stdout)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int check(const CommandLine::Facilities& with)
{
    const CheckReport report =
        BellCheck({with.folder, with.settings, with.locale, with.facts, with.sounds}, BellJournal::defaultFilePath())
            .run();
    print(QStringLiteral("Pemeriksaan Lakri %1\n").arg(CommandLine::versionText()) + report.text() +
          QStringLiteral("Jurnal bel: %1\n").arg(BellJournal::defaultFilePath()));
    return report.exitStatus();
}

int next(const CommandLine::Facilities& with)
{
    const ProgramFolder& folder = with.folder;
    ScheduleConnection connection;
    try {
        connection.openReadOnly(folder.databasePath());
        Timetable timetable = connection.timetable();
        print(NextBells(timetable, with.locale).report(with.clock.now()));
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
                          "  --version  tampilkan versi Lakri\n"
                          "  --help     tampilkan bantuan ini\n"
                          "\n"
                          "Jurnal bel (kapan setiap bel berbunyi, dan mengapa tidak): %1\n")
        .arg(BellJournal::defaultFilePath());
}

int answer(const QStringList& arguments, const Facilities& with)
{
    for (const QString& argument : arguments) {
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
    }
    return 0;
}

} // namespace CommandLine
