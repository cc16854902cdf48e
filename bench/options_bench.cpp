// Options tab benchmark, on a schedule of 10,000 entries. Prints one line per figure:
//   backup          one backup through the Backup button's routine (copy, rename, sync)
//   printout        the timetable written (listing, layout, file) and handed to the viewer
//   lookups         the bell's read of a day on the program's connection, every 5 ms,
//                   first alone and then while backups run back to back: how late the
//                   timer fired and how long the lookup took
//
// Usage: lakri-bench-options [--quick]
#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/LocaleInfo.h"
#include "platform/RegistryStore.h"
#include "platform/SoundDevice.h"
#include "settings/ScheduleBackup.h"
#include "settings/SchedulePrintout.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsStore.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"
#include "support/TestProgram.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowHints.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifndef LAKRI_PROGRAM_FOLDER
#error "LAKRI_PROGRAM_FOLDER must name the built program folder"
#endif

namespace {

struct Figures
{
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    void print(const char* name, const char* what) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double q) { return sorted[size_t(q * double(sorted.size() - 1))]; };
        std::printf("%-10s %-34s n=%-5zu median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", name, what, sorted.size(),
                    at(0.5), at(0.95), sorted.back());
    }
};

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir sandbox;
    qputenv("HOME", sandbox.path().toUtf8());
    QApplication app(argc, argv);

    // The test suite's program folder and fakes: every question answered Yes, every file dialog with the target.
    TestProgram program;
    program.openSchedule();
    ScheduleConnection& connection = program.connection;
    const ProgramFolder& folder = program.folder;
    const QString folderPath = program.dir();
    QDir().mkpath(folderPath + QStringLiteral("/Backup"));
    {
        // 10,000 entries spread over the week, each with a long description.
        Timetable timetable = connection.timetable();
        timetable.removeAll();
        for (int i = 0; i < 10000; ++i) {
            const int day = i % 7 + 1;
            const QTime time = QTime(6, 0).addSecs((i / 7) * 30);
            timetable.add({DayNames::name(day), TimeText::from(time),
                           QStringLiteral("/usr/share/lakri/Sound/bel-%1.mp3").arg(i % 20),
                           QStringLiteral("PERGANTIAN JAM PELAJARAN KE-%1 KELAS %2").arg(i % 9).arg(i % 30), day});
        }
    }
    std::printf("schedule   %lld entries, %lld bytes\n",
                static_cast<long long>(connection.timetable().listAll().size()),
                QFileInfo(folder.databasePath()).size());

    program.boxes.sayYes = true;
    program.boxes.fileWhenEmpty = folderPath + QStringLiteral("/Backup/bench.db3");
    Services& services = program.services;

    const int runs = quick ? 5 : 30;
    Figures backup;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ScheduleBackup(services).run();
        backup.add(elapsedMs(timer));
    }
    backup.print("backup", "(target <= 100 ms)");

    Figures printout;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        SchedulePrintout(services).print();
        printout.add(elapsedMs(timer));
    }
    printout.print("printout", "(target <= 200 ms)");
    std::printf("printout   %lld bytes in %s\n", QFileInfo(SchedulePrintout::filePath()).size(),
                qPrintable(SchedulePrintout::filePath()));

    // The bell's read of a day driven by a timer, with and without backups.
    const auto lookups = [&](bool withBackups, Figures& late, Figures& took) {
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(5);
        QElapsedTimer since;
        qint64 due = 5;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            late.add(std::max<qint64>(0, since.elapsed() - due));
            due = since.elapsed() + 5;
            QElapsedTimer timer;
            timer.start();
            connection.timetable().ringingOn(QStringLiteral("Senin"));
            took.add(elapsedMs(timer));
        });
        since.start();
        tick.start();
        QElapsedTimer span;
        span.start();
        const int length = quick ? 500 : 3000;
        while (span.elapsed() < length) {
            if (withBackups)
                ScheduleBackup(services).run();
            else
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        tick.stop();
    };
    Figures idleLate, idleTook, busyLate, busyTook;
    lookups(false, idleLate, idleTook);
    lookups(true, busyLate, busyTook);
    idleLate.print("lookups", "timer lateness, no backup");
    busyLate.print("lookups", "timer lateness, backups running");
    idleTook.print("lookups", "lookup time, no backup");
    busyTook.print("lookups", "lookup time, backups running");
    return 0;
}
