// Schedule editor benchmark on a schedule of 10,000 entries. Prints one line per figure:
//   open         the schedule tab built and shown on "SEMUA HARI" (list filled, count line set)
//   filter-day   a change of the day filter to one day (about 1,430 entries)
//   filter-all   a change of the day filter back to "SEMUA HARI" (all 10,067 entries)
//   listing-all  the query of all days alone (part of open, filter-all and save-7 all)
//   insert-7     seven inserts alone, written to disk once (part of save-7)
//   save-7       a save in new mode for all seven days, list refreshed (filter on one day / on all days)
// Each figure is the median and the largest of its runs, in milliseconds, wall clock,
// including the event processing that lays out and paints the tab.
//
// Usage: lakri-bench-editor [--runs N]
#include "editor/ScheduleTab.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kEntries = 10000;

void fill(const QString& databasePath)
{
    auto database = Database::openExisting(databasePath);
    Timetable timetable(*database);
    database->execute(QStringLiteral("BEGIN")); // setting up only; the editor itself runs without transactions
    quint32 seed = 11;
    for (int i = 0; i < kEntries; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int second = int(seed % 86400);
        const int day = int(seed >> 24) % 7 + 1;
        timetable.add({DayNames::name(day), TimeText::from(second / 3600, second / 60 % 60, second % 60),
                       QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("PERGANTIAN JAM PELAJARAN"), day});
    }
    database->execute(QStringLiteral("COMMIT"));
}

void settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
}

// Runs the step `runs` times and prints its median and largest time.
void figure(const char* name, int runs, double target, const std::function<void()>& before,
            const std::function<void()>& step)
{
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        timer.start();
        step();
        settle();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-12s median %7.1f ms   max %7.1f ms   ", name, ms[ms.size() / 2], ms.back());
    if (target > 0)
        std::printf("(target <= %.0f ms, %d runs)\n", target, runs);
    else
        std::printf("(a part of the figures below, %d runs)\n", runs);
    std::fflush(stdout);
}

template <class T> T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());
    }

    TestProgram program;
    fill(program.databasePath());
    program.openSchedule();
    std::printf("entries: %lld\n", static_cast<long long>(program.connection.timetable().listAll().size()));

    // The parts a refresh of all days is made of: the query alone, then seven inserts alone.
    figure("listing-all", runs, 0, {}, [&] { program.connection.timetable().listAll(); });
    figure("insert-7", runs, 0, {}, [&] {
        QVector<BellEntry> seven;
        for (int d = 1; d <= 7; ++d)
            seven.append({DayNames::name(d), QStringLiteral("23:59:00"), QString(), QStringLiteral("X"), d});
        program.connection.timetable().addEach(seven);
    });
    program.connection.timetable().removeDay(QStringLiteral("X")); // nothing: the copies keep their day names

    std::unique_ptr<ScheduleTab> tab;
    figure(
        "open", runs, 150, [&] { tab.reset(); },
        [&] {
            tab = std::make_unique<ScheduleTab>(program.services);
            tab->resize(397, 350);
            tab->show();
        });
    std::printf("             count line: %s\n", qPrintable(child<QLabel>(tab.get(), "Label7")->text()));

    QComboBox* filter = tab->dayFilter();
    int day = 0;
    figure(
        "filter-day", runs, 50, [&] { filter->setCurrentIndex(0); }, [&] { filter->setCurrentIndex(day++ % 7 + 1); });
    figure(
        "filter-all", runs, 50, [&] { filter->setCurrentIndex(day++ % 7 + 1); }, [&] { filter->setCurrentIndex(0); });

    auto* all = child<QCheckBox>(tab.get(), "Check2");
    auto* hour = child<QLineEdit>(tab.get(), "txtHour");
    auto* minute = child<QLineEdit>(tab.get(), "txtMinute");
    auto* save = child<QPushButton>(tab.get(), "cmdOK");
    const auto prepareSave = [&] {
        all->setChecked(false);
        all->setChecked(true);
        hour->setText(QStringLiteral("10"));
        minute->setText(QStringLiteral("%1").arg(day++ % 60, 2, 10, QLatin1Char('0')));
    };
    filter->setCurrentIndex(1);
    child<QPushButton>(tab.get(), "Command5")->click();
    figure("save-7 day", runs, 50, prepareSave, [&] { save->click(); });
    filter->setCurrentIndex(0);
    figure("save-7 all", runs, 50, prepareSave, [&] { save->click(); });
    std::printf("database file on the ordinary disk: %s\n", qPrintable(program.databasePath()));
    return 0;
}
