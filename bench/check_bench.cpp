// lakri --check on a large schedule: 10,000 entries over 50 distinct sound
// files (half mp3, half wav), with the real sound-file probe and the real
// computer facts, as `lakri --check` runs them.
//
// Usage: lakri-bench-check

#include "bell/BellCheck.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "platform/WavFile.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/TimeText.h"
#include "support/EngineTestProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#ifndef LAKRI_PROGRAM_FOLDER
#error "LAKRI_PROGRAM_FOLDER must name the built program folder"
#endif

// Writes 50 sound files and 10,000 schedule rows into a fresh program folder, then times a single
// BellCheck run and prints the counts, the seconds and the text of each problem found.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kEntries = 10000;
    constexpr int kFiles = 50;

    EngineTestProgram program;
    // The Sound folder must exist first, or the open and the copy below fail for lack of a parent
    // folder.
    QDir(program.dir()).mkpath(QStringLiteral("Sound"));
    const QString mp3 = QDir(QStringLiteral(LAKRI_PROGRAM_FOLDER)).filePath(QStringLiteral("Sound/Pembuka.mp3"));
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString name =
            QStringLiteral("Sound/bel-%1.%2").arg(i).arg(i % 2 ? QStringLiteral("wav") : QStringLiteral("mp3"));
        const QString path = program.m_dir.filePath(name);
        if (i % 2) {
            // 88,200 bytes at two bytes per sample gives 44,100 samples, one second at 44,100 Hz.
            QByteArray data(44100 * 2, '\0'); // one second
            for (qsizetype s = 0; s < data.size() / 2; ++s)
                data[2 * s + 1] = char((s / (40 + i)) % 2 ? 20 : -20);
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(wavFile(data, 44100)) < 0)
                return 1;
        } else if (!QFile::copy(mp3, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(mp3));
            return 1;
        }
        files << name;
    }
    {
        // One transaction, so the 10,000 rows are written in a moment.
        const std::unique_ptr<Database> db = Database::openExisting(program.databasePath());
        // Removes the rows with an id above zero, so the ids 1 to 10,000 written below are free.
        db->execute(QStringLiteral("DELETE FROM Data WHERE id > 0"));
        db->execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < kEntries; ++i) {
            const int day = i % 7 + 1;
            // Entry i falls on day i % 7 + 1 at 06:00 plus 7 × (i / 7) seconds; i = 700 gives day
            // 1 at 06:11:40, and the last, i = 9999, gives 08:46:36.
            const int second = 6 * 3600 + i / 7 * 7; // distinct seconds per day
            // Six values per row: day name, time text, sound file, label, day number and id.
            db->execute(QStringLiteral("INSERT INTO Data VALUES (?, ?, ?, ?, ?, ?)"),
                        {DayNames::name(day), TimeText::from(second / 3600, second / 60 % 60, second % 60),
                         files.at(i % kFiles), QStringLiteral("Bel %1").arg(i), day, i + 1});
        }
        db->execute(QStringLiteral("COMMIT"));
    }

    XdgAutostartEntry autostart(program.m_dir.filePath(QStringLiteral("autostart/lakri.desktop")));
    LinuxSystemFacts facts(QString(), program.m_dir.filePath(QStringLiteral("run")), program.databasePath(), autostart);
    GstSoundFileProbe sounds;
    QElapsedTimer timer;
    timer.start();
    // The timer covers building the check and its whole run.
    const CheckReport report = BellCheck({program.folder, program.settings, program.locale, facts, sounds}).run();
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("check: %d entries, %d sound files, %d problem(s) (computer facts included), %.2f s\n",
                report.entryCount, kFiles, report.problemCount(), seconds);
    for (const CheckFinding& finding : report.findings) {
        if (finding.kind == CheckFinding::Kind::Problem)
            std::printf("  problem: %s\n", qPrintable(finding.text.left(110)));
    }
    return 0;
}
