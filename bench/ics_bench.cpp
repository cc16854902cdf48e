// Importing and exporting the school calendar as iCalendar: a 500-event file
// as a busy school's calendar program exports it (one-day and multi-day
// holidays, yearly events since 2010 with excluded years, timed meetings,
// long Indonesian summaries that fold), read as the import reads it; then
// 1,000 ranges written. The import should take at most 300 ms.
//
// Usage: lakri-bench-ics [runs]

#include "calendar/IcsCalendar.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The feed's and the ranges' dates are counted from kToday, which is also passed to the import, so
// every run sees the same dates.
constexpr int kEvents = 500;
constexpr int kRanges = 1000;
const QDate kToday(2026, 12, 14);

// The basic iCalendar date form, such as 20261214 for 14 December 2026.
QByteArray dateText(QDate day)
{
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Folded at 75 bytes as calendar programs do (through a character's bytes too).
QByteArray folded(const QByteArray& line)
{
    QByteArray out;
    // The first piece is 75 bytes and later pieces 74 bytes after a leading space, so no line
    // passes 75 bytes before its CRLF; a 200-byte line becomes 75, 74 and 51. It counts bytes, so
    // a multibyte character such as the dash may be split.
    for (qsizetype at = 0; at < line.size(); at += at == 0 ? 75 : 74) {
        out += (at == 0 ? QByteArray() : QByteArray(" ")) + line.mid(at, at == 0 ? 75 : 74) + "\r\n";
    }
    return out;
}

QByteArray fiveHundredEvents()
{
    QByteArray ics = "BEGIN:VCALENDAR\r\nPRODID:-//Contoh//Kalender Sekolah//ID\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\n";
    for (int i = 0; i < kEvents; ++i) {
        // (i × 37) % 700 spreads the starts over the 700 days after kToday.
        const QDate first = kToday.addDays(1 + (i * 37) % 700);
        ics += "BEGIN:VEVENT\r\nUID:acara-" + QByteArray::number(i) + "@contoh\r\nDTSTAMP:20261201T000000Z\r\n";
        ics += folded("SUMMARY:Kegiatan sekolah nomor " + QByteArray::number(i) +
                      " — libur, cuti bersama atau peringatan hari besar bagi seluruh warga sekolah");
        // One event in ten, i % 10 == 9, carries times rather than whole dates.
        if (i % 10 == 9) { // timed
            ics += "DTSTART;TZID=Asia/Jakarta:" + dateText(first) +
                   "T073000\r\nDTEND;TZID=Asia/Jakarta:" + dateText(first) + "T090000\r\n";
        } else if (i % 10 == 8) { // yearly since 2010, two years excluded
            // The day is capped at 28 so the 2010 start and every yearly repeat are valid dates
            // even when first is 29 February.
            const QDate since(2010, first.month(), std::min(first.day(), 28));
            // Excludes the occurrences five and seventeen years after the start, 2015 and 2027.
            ics += "DTSTART;VALUE=DATE:" + dateText(since) +
                   "\r\nRRULE:FREQ=YEARLY\r\nEXDATE;VALUE=DATE:" + dateText(since.addYears(5)) + "," +
                   dateText(since.addYears(17)) + "\r\n";
        } else if (i % 5 == 0) { // several days
            ics += "DTSTART;VALUE=DATE:" + dateText(first) +
                   "\r\nDTEND;VALUE=DATE:" + dateText(first.addDays(2 + i % 6)) + "\r\n";
        } else {
            // The other events are single days, ending the next day.
            ics +=
                "DTSTART;VALUE=DATE:" + dateText(first) + "\r\nDTEND;VALUE=DATE:" + dateText(first.addDays(1)) + "\r\n";
        }
        ics += "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

// For an even count this takes the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a positive number gives one run; with no argument 20.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;

    const QByteArray ics = fiveHundredEvents();
    std::vector<double> reads;
    IcsImport imported;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Each run replaces the last result; only the final one is printed.
        imported = IcsCalendar::read(ics, kToday);
        reads.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("import: %d events (%lld KiB): %lld ranges, %d timed skipped; median %.1f ms, max %.1f ms over %d "
                "runs (target <= 300 ms)\n",
                kEvents, static_cast<long long>(ics.size() / 1024), static_cast<long long>(imported.ranges.size()),
                imported.timedSkipped, median(reads), *std::max_element(reads.begin(), reads.end()), runs);

    QList<CalendarRange> ranges;
    for (int i = 0; i < kRanges; ++i) {
        const QDate first = kToday.addDays(i % 700);
        // Ids start at 1; two of every three ranges are holidays, the rest UJIAN, and each spans 1
        // to 4 days.
        ranges.append({i + 1, first, first.addDays(i % 4), i % 3 ? CalendarRange::kHoliday : QStringLiteral("UJIAN"),
                       QStringLiteral("Rentang nomor %1 — keterangan yang cukup panjang untuk dilipat").arg(i)});
    }
    std::vector<double> writes;
    QByteArray written;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        written = IcsCalendar::write(ranges);
        writes.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("export: %d ranges (%lld KiB): median %.1f ms, max %.1f ms over %d runs\n", kRanges,
                static_cast<long long>(written.size() / 1024), median(writes),
                *std::max_element(writes.begin(), writes.end()), runs);
    return 0;
}
