#include "CommandLine.h"

#include "bell/BellCheck.h"
#include "bell/BellJournal.h"
#include "bell/NextBells.h"
#include "platform/Clock.h"
#include "platform/LocaleInfo.h"
#include "platform/LocalSingleInstance.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "platform/XdgAutostartEntry.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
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

int check()
{
    ProgramFolder folder(QCoreApplication::applicationDirPath());
    SettingsStore settings(SettingsStore::defaultFilePath());
    SystemLocaleInfo locale;
    XdgAutostartEntry autostart(XdgAutostartEntry::defaultFilePath());
    LinuxSystemFacts facts(settings.read(SettingsKeys::SoundSink), LocalSingleInstance::defaultRuntimeDir(),
                           folder.databasePath(), autostart);
    GstSoundFileProbe sounds;
    const CheckReport report = BellCheck({folder, settings, locale, facts, sounds}).run();
    print(QStringLiteral("Pemeriksaan Lakri %1\n").arg(CommandLine::versionText()) + report.text() +
          QStringLiteral("Jurnal bel: %1\n").arg(BellJournal::defaultFilePath()));
    return report.exitStatus();
}

int next()
{
    const ProgramFolder folder(QCoreApplication::applicationDirPath());
    SystemLocaleInfo locale;
    SystemClock clock;
    ScheduleConnection connection;
    try {
        connection.openReadOnly(folder.databasePath());
        Timetable timetable = connection.timetable();
        print(NextBells(timetable, locale).report(clock.now()));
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

int answer(const QStringList& arguments)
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
            return check();
        if (argument == QLatin1String("--next"))
            return next();
    }
    return 0;
}

} // namespace CommandLine
