// The school calendar on a large plan: 20 timetables of 500 entries and
// 1,000 calendar ranges. Prints how long choosing and reading a day takes
// (at start, at midnight, after a change) and the per-second lookup in
// memory, which the calendar must leave as it was; and how long the settings
// window's Kalender tab takes to open on that plan (run it with
// QT_QPA_PLATFORM=offscreen where there is no display).
//
// Usage: lakri-bench-calendar

#include "bell/TodaysBells.h"
#include "settings/CalendarTab.h"
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "store/TimeText.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(share * double(values.size()))));
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // the same figures with or without a display
    QApplication app(argc, argv);
    constexpr int kTimetables = 20;
    constexpr int kEntries = 500;
    constexpr int kRanges = 1000;

    TestProgram program;
    program.openSchedule();
    const QDate start(2027, 1, 1);
    {
        const std::unique_ptr<Database> db = Database::openExisting(program.databasePath());
        QList<CalendarRange> ranges;
        for (int t = 0; t < kTimetables; ++t)
            TimetableNames(*db).create(QStringLiteral("JADWAL %1").arg(t));
        // One transaction, so the 10,000 rows are written in a moment.
        db->transaction([&] {
            for (int t = 0; t < kTimetables; ++t) {
                Timetable timetable(*db, QStringLiteral("JADWAL %1").arg(t));
                for (int i = 0; i < kEntries; ++i) {
                    const int day = i % 7 + 1;
                    const int second = 6 * 3600 + i / 7 * 60;
                    timetable.add({DayNames::name(day), TimeText::from(second / 3600, second / 60 % 60, second % 60),
                                   QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("Bel %1").arg(i), day});
                }
            }
        });
        for (int r = 0; r < kRanges; ++r) {
            const QDate first = start.addDays(r % 700);
            ranges.append({0, first, first.addDays(r % 30),
                           r % 5 == 0 ? CalendarRange::kHoliday : QStringLiteral("JADWAL %1").arg(r % kTimetables),
                           QStringLiteral("Rentang %1").arg(r)});
        }
        SchoolCalendar(*db).addEach(ranges);
    }

    TodaysBells bells(program.connection, program.locale);
    std::vector<double> resolveMs;
    QElapsedTimer timer;
    for (int day = 0; day < 200; ++day) {
        timer.start();
        bells.resolve(start.addDays(day * 3));
        resolveMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("choosing and reading a day (and the next): median %.2f ms, p99 %.2f ms, max %.2f ms (%d runs)\n",
                percentile(resolveMs, 0.5), percentile(resolveMs, 0.99), percentile(resolveMs, 1.0),
                int(resolveMs.size()));

    // A weekday the calendar gives a timetable, so the lookup finds bells.
    QDate day = start.addDays(10);
    for (bells.resolve(day); bells.choice().isHoliday() || day.dayOfWeek() > 5; bells.resolve(day))
        day = day.addDays(1);
    std::vector<double> lookupMs;
    int rung = 0;
    for (int second = 0; second < 86400; ++second) {
        const QDateTime at(day, QTime(0, 0).addSecs(second));
        timer.start();
        rung += bells.at(at) != nullptr;
        lookupMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("per-second lookup over a day: p99 %.4f ms, max %.4f ms (%d bells of %s rung)\n",
                percentile(lookupMs, 0.99), percentile(lookupMs, 1.0), rung, qPrintable(bells.choice().timetable));

    // The tab as the settings window makes it: the ranges and names read, the month coloured, shown and painted.
    std::vector<double> openMs;
    for (int run = 0; run < 30; ++run) {
        timer.start();
        {
            CalendarTab tab(program.services);
            tab.resize(760, 480);
            tab.show();
            QApplication::processEvents();
            openMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        QApplication::processEvents();
    }
    std::printf("opening the Kalender tab: median %.2f ms, p99 %.2f ms, max %.2f ms (%d runs)\n",
                percentile(openMs, 0.5), percentile(openMs, 0.99), percentile(openMs, 1.0), int(openMs.size()));
    return 0;
}
