// The school calendar from and to iCalendar files: what each all-day event of
// a real calendar program's file becomes, and a calendar written by us read
// back on another computer as the same plan.
#include "calendar/IcsCalendar.h"
#include "support/Printers.h"
#include "support/TestFiles.h"
#include "Version.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

// googletest calls this overload to print CalendarRange values in failure messages, as
// {first..last timetable "note" #id}, so an unequal list shows which range differs.
static void PrintTo(const CalendarRange& range, std::ostream* out)
{
    *out << '{' << range.first.toString(Qt::ISODate).toStdString() << ".."
         << range.last.toString(Qt::ISODate).toStdString() << ' ' << range.timetable.toStdString() << " \""
         << range.note.toStdString() << "\" #" << range.id << '}';
}

namespace {

const QDate kToday(2026, 12, 14); // the window runs to 13 December 2028

QDate day(int year, int month, int dayOfMonth)
{
    return QDate(year, month, dayOfMonth);
}

// Ranges as read from a file carry id 0, because none of them is stored yet.
CalendarRange holiday(QDate first, QDate last, const QString& note)
{
    return {0, first, last, CalendarRange::kHoliday, note};
}

// A missing or empty fixture fails the test but still returns the empty bytes, so the remaining
// checks of the case run and report as well.
QByteArray fixture(const QString& name)
{
    const QByteArray bytes = bytesOf(QStringLiteral(LAKRI_TEST_ICS_DIR "/") + name);
    EXPECT_FALSE(bytes.isEmpty()) << name.toStdString();
    return bytes;
}

// One event in a calendar of its own, lines as a calendar program ends them.
QByteArray calendarWith(const QStringList& eventLines)
{
    // The header and UID give a one-event calendar that is well formed around the lines a case
    // supplies.
    QStringList lines{QStringLiteral("BEGIN:VCALENDAR"),
                      QStringLiteral("VERSION:2.0"),
                      QStringLiteral("PRODID:-//Contoh//Kalender//ID"),
                      QStringLiteral("BEGIN:VEVENT"),
                      QStringLiteral("UID:satu@contoh"),
                      QStringLiteral("DTSTAMP:20261201T000000Z")};
    lines << eventLines << QStringLiteral("END:VEVENT") << QStringLiteral("END:VCALENDAR");
    // Every line ends in CRLF, the last one included, as iCalendar lines end.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

TEST(IcsImportTest, CalendarProgramsFilesBecomeRanges)
{
    const QString nasional = QStringLiteral("libur-nasional.ics");
    const QString thunderbird = QStringLiteral("thunderbird.ics");
    // In the national calendar, 17 August 2026 has already passed and 1 January 2029 lies beyond
    // the window, which gives its outside count of 2.
    const QList<CalendarRange> nationalRanges{
        holiday(day(2026, 12, 25), day(2026, 12, 25), QStringLiteral("Hari Raya Natal")),
        holiday(day(2027, 1, 1), day(2027, 1, 1), QStringLiteral("Tahun Baru Masehi")),
        // folded inside the bytes of the dash
        holiday(day(2027, 1, 5), day(2027, 1, 5),
                QStringLiteral("Isra Mikraj Nabi Muhammad SAW — libur nasional (peringatan keagamaan)")),
        // DTEND 13 March is the first day after
        holiday(day(2027, 3, 8), day(2027, 3, 12), QStringLiteral("Cuti Bersama Hari Raya Idul Fitri 1448 Hijriah")),
    };
    const QList<CalendarRange> thunderbirdRanges{
        holiday(day(2027, 2, 15), day(2027, 2, 19), QStringLiteral("Pesantren kilat Ramadan")), // DURATION:P5D
        // yearly since 2025 until 2028: the past one left out
        holiday(day(2027, 11, 25), day(2027, 11, 25), QStringLiteral("Upacara Hari Guru")),
        holiday(day(2028, 11, 25), day(2028, 11, 25), QStringLiteral("Upacara Hari Guru")),
        holiday(day(2027, 4, 21), day(2027, 4, 21), QStringLiteral("Hari Kartini")), // and its RDATE
        holiday(day(2028, 4, 21), day(2028, 4, 21), QStringLiteral("Hari Kartini")),
    };
    // Here timed counts events with a time of day that were skipped, and outside counts events
    // that fell wholly outside the window.
    struct Case
    {
        QStringList files; // joined into one file
        QList<CalendarRange> ranges;
        int timed;
        int outside;
    };
    const Case cases[] = {
        // 17 August 2026 has passed, 1 January 2029 is beyond two years
        {{nasional}, nationalRanges, 0, 2},
        {{QStringLiteral("google-sekolah.ics")},
         {
             // yearly since 2015, 2028 excluded
             holiday(day(2027, 2, 20), day(2027, 2, 20), QStringLiteral("HUT Sekolah")),
             // monthly three times; the February one moved by an event of its own
             holiday(day(2027, 1, 15), day(2027, 1, 15), QStringLiteral("Class meeting")),
             holiday(day(2027, 3, 15), day(2027, 3, 15), QStringLiteral("Class meeting")),
             holiday(day(2027, 2, 19), day(2027, 2, 19), QStringLiteral("Class meeting (diundur)")),
             // the cancelled study tour is not here; the break began before today
             holiday(day(2026, 12, 12), day(2027, 1, 2), QStringLiteral("Libur semester ganjil")),
         },
         1,
         0},
        {{thunderbird}, thunderbirdRanges, 0, 0},
        {{QStringLiteral("outlook.ics")},
         {
             holiday(day(2027, 1, 16), day(2027, 1, 17), QStringLiteral("Perkemahan Sabtu-Minggu")),
             // midnight to midnight, marked all-day
             holiday(day(2027, 2, 1), day(2027, 2, 2), QStringLiteral("Pekan olahraga")),
         },
         1,
         0},
        // two calendars one after the other in one file
        {{nasional, thunderbird}, nationalRanges + thunderbirdRanges, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(u'+').toStdString());
        // Concatenating the fixtures tests that several VCALENDAR blocks in one file are all read,
        // in file order.
        QByteArray ics;
        for (const QString& file : c.files) {
            ics += fixture(file);
        }
        const IcsImport read = IcsCalendar::read(ics, kToday);
        EXPECT_TRUE(read.readable);
        EXPECT_EQ(read.ranges, c.ranges);
        EXPECT_EQ(read.timedSkipped, c.timed);
        EXPECT_EQ(read.outsideWindow, c.outside);
        // No case here may report a problem; recurrences, exclusions and folded lines must all be
        // understood.
        EXPECT_EQ(read.problems, QStringList());
    }
}

TEST(IcsImportTest, AnEventsDaysWithinTwoYearsFromToday)
{
    const QString x = QStringLiteral("X");
    // Defaults let most cases list only the lines and the expected ranges; timed, outside and
    // problems default to none.
    struct Case
    {
        const char* what;
        QStringList lines;
        QList<CalendarRange> ranges;
        int timed = 0;
        int outside = 0;
        QStringList problems = {};
    };
    // DTEND is the day after the last day. With DTEND 15 December the range ends today and is
    // kept, but with DTEND 14 December it ends yesterday and counts as outside. The window ends on
    // 13 December 2028, so a one-day event on the 14th is outside. The weekly COUNT=4 rule gives
    // 4, 11, 18 and 25 January, less the two excluded dates. The daily rule up to the 16th, with
    // the 15th excluded, leaves the 14th and the 16th.
    const Case cases[] = {
        {"no DTEND is one day",
         {"DTSTART;VALUE=DATE:20270110", "SUMMARY:X"},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), x)}},
        {"DTEND on DTSTART is one day",
         {"DTSTART;VALUE=DATE:20270110", "DTEND;VALUE=DATE:20270110", "SUMMARY:X"},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), x)}},
        {"DURATION in weeks",
         {"DTSTART;VALUE=DATE:20270110", "DURATION:P1W", "SUMMARY:X"},
         {holiday(day(2027, 1, 10), day(2027, 1, 16), x)}},
        {"ending today",
         {"DTSTART;VALUE=DATE:20261210", "DTEND;VALUE=DATE:20261215", "SUMMARY:X"},
         {holiday(day(2026, 12, 10), day(2026, 12, 14), x)}},
        {"ended yesterday", {"DTSTART;VALUE=DATE:20261210", "DTEND;VALUE=DATE:20261214", "SUMMARY:X"}, {}, 0, 1},
        {"on the window's last day",
         {"DTSTART;VALUE=DATE:20281213", "SUMMARY:X"},
         {holiday(day(2028, 12, 13), day(2028, 12, 13), x)}},
        {"two years from today", {"DTSTART;VALUE=DATE:20281214", "SUMMARY:X"}, {}, 0, 1},
        {"yearly since 1945, one year excluded by a date-time",
         {"DTSTART;VALUE=DATE:19450817", "RRULE:FREQ=YEARLY", "EXDATE:20270817T000000Z", "SUMMARY:X"},
         {holiday(day(2028, 8, 17), day(2028, 8, 17), x)}},
        {"yearly on 29 February",
         {"DTSTART;VALUE=DATE:20240229", "RRULE:FREQ=YEARLY", "SUMMARY:X"},
         {holiday(day(2028, 2, 29), day(2028, 2, 29), x)}},
        {"weekly, two dates excluded on one line",
         {"DTSTART;VALUE=DATE:20270104", "RRULE:FREQ=WEEKLY;COUNT=4", "EXDATE;VALUE=DATE:20270111,20270118",
          "SUMMARY:X"},
         {holiday(day(2027, 1, 4), day(2027, 1, 4), x), holiday(day(2027, 1, 25), day(2027, 1, 25), x)}},
        {"yearly three days, this year's begun yesterday",
         {"DTSTART;VALUE=DATE:20251213", "DTEND;VALUE=DATE:20251216", "RRULE:FREQ=YEARLY", "SUMMARY:X"},
         {holiday(day(2026, 12, 13), day(2026, 12, 15), x), holiday(day(2027, 12, 13), day(2027, 12, 15), x),
          holiday(day(2028, 12, 13), day(2028, 12, 15), x)}},
        {"a daily rule begun a century ago",
         {"DTSTART;VALUE=DATE:19270104", "RRULE:FREQ=DAILY;UNTIL=20261216", "EXDATE;VALUE=DATE:20261215", "SUMMARY:X"},
         {holiday(day(2026, 12, 14), day(2026, 12, 14), x), holiday(day(2026, 12, 16), day(2026, 12, 16), x)}},
        {"a rule repeating every second, stopped",
         {"DTSTART;VALUE=DATE:20270110", "RRULE:FREQ=SECONDLY", "SUMMARY:X"},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), x)},
         0,
         0,
         {QStringLiteral("Acara \"X\" berulang terlalu sering; hanya sebagian tanggalnya yang diambil.")}},
        {"a time of day", {"DTSTART:20270110T070000", "DTEND:20270110T080000", "SUMMARY:X"}, {}, 1},
        {"midnight without the all-day mark", {"DTSTART:20270110T000000", "DTEND:20270111T000000", "SUMMARY:X"}, {}, 1},
        {"a line break and spaces in the summary",
         {"DTSTART;VALUE=DATE:20270110", "SUMMARY:  Libur\\n kenaikan\\, kelas  "},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), QStringLiteral("Libur kenaikan, kelas"))}},
        {"our timetable property",
         {"DTSTART;VALUE=DATE:20270310", "DTEND;VALUE=DATE:20270410", "SUMMARY:Bulan puasa", "X-LAKRI-JADWAL: Ramadan"},
         {{0, day(2027, 3, 10), day(2027, 4, 9), QStringLiteral("RAMADAN"), QStringLiteral("Bulan puasa")}}},
        {"our property naming LIBUR, in any case",
         {"DTSTART;VALUE=DATE:20270110", "SUMMARY:X", "X-LAKRI-JADWAL:libur"},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), x)}},
        {"our export's summary for a range without a note",
         {"DTSTART;VALUE=DATE:20270110", "SUMMARY:UJIAN", "X-LAKRI-JADWAL:UJIAN"},
         {{0, day(2027, 1, 10), day(2027, 1, 10), QStringLiteral("UJIAN"), QString()}}},
        {"a timetable's name in another program's summary is only a note",
         {"DTSTART;VALUE=DATE:20270110", "SUMMARY:UJIAN"},
         {holiday(day(2027, 1, 10), day(2027, 1, 10), QStringLiteral("UJIAN"))}},
    };
    // Each case is read as a calendar of its own, with today fixed at kToday, so the window stays
    // the same whenever the test runs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IcsImport read = IcsCalendar::read(calendarWith(c.lines), kToday);
        EXPECT_TRUE(read.readable);
        EXPECT_EQ(read.ranges, c.ranges);
        EXPECT_EQ(read.timedSkipped, c.timed);
        EXPECT_EQ(read.outsideWindow, c.outside);
        EXPECT_EQ(read.problems, c.problems);
    }
}

TEST(IcsImportTest, WhatIsNotACalendarIsRefusedInIndonesian)
{
    const QString notCalendar = QStringLiteral("Berkas ini bukan berkas kalender iCalendar (.ics).");
    const QString broken = QStringLiteral("Berkas kalender ini rusak atau terpotong, sehingga tidak dapat dibaca.");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString problem;
    };
    // The cut-off case keeps the first 900 bytes of a real calendar, so it begins like a calendar
    // but ends inside one. The refusal must then call the file damaged rather than not a calendar.
    const Case cases[] = {
        {"empty", QByteArray(), notCalendar},
        {"a spreadsheet's text", "Tanggal,Keterangan\r\n2026-12-25,Natal\r\n", notCalendar},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), notCalendar},
        {"an address card", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Budi\r\nEND:VCARD\r\n", notCalendar},
        {"a calendar cut off", fixture(QStringLiteral("google-sekolah.ics")).left(900), broken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IcsImport read = IcsCalendar::read(c.bytes, kToday);
        // For a refused file, the problem is the whole summary, and no ranges come with it.
        EXPECT_FALSE(read.readable);
        EXPECT_TRUE(read.ranges.isEmpty());
        EXPECT_EQ(read.problems, QStringList{c.problem});
        EXPECT_EQ(read.summary(), c.problem);
    }
}

TEST(IcsImportTest, SummarySaysWhatWillBeAddedAndWhatWasLeftOut)
{
    const IcsImport school = IcsCalendar::read(fixture(QStringLiteral("google-sekolah.ics")), kToday);
    EXPECT_EQ(school.summary(), QStringLiteral("5 rentang tanggal libur akan ditambahkan ke kalender.\n"
                                               "1 acara berjam dilewati (hanya acara sehari penuh yang dipakai)."));

    // The yearly rule with COUNT=2 gives 10 March 2027 and 2028, both carrying RAMADAN. The second
    // RRULE, with an unknown frequency, cannot be read, so it is named as a problem while the two
    // ranges are still kept.
    const IcsImport mixed =
        IcsCalendar::read(calendarWith({"DTSTART;VALUE=DATE:20270310", "RRULE:FREQ=YEARLY;COUNT=2", "SUMMARY:Puasa",
                                        "X-LAKRI-JADWAL:RAMADAN", "RRULE:FREQ=BULANAN"}),
                          kToday);
    EXPECT_EQ(mixed.ranges.size(), 2);
    EXPECT_EQ(mixed.summary(),
              QStringLiteral("2 rentang tanggal akan ditambahkan ke kalender: 0 libur, 2 dengan jadwal lain.\n"
                             "Sebagian isi acara \"Puasa\" tidak terbaca; periksa tanggalnya setelah impor."));

    // Read as if today were 1 January 2030, all six events of the national file lie outside the
    // window: the four ranges and the two already counted outside in the first test.
    const IcsImport nothing = IcsCalendar::read(fixture(QStringLiteral("libur-nasional.ics")), day(2030, 1, 1));
    EXPECT_EQ(nothing.summary(), QStringLiteral("Tidak ada hari yang akan ditambahkan ke kalender.\n"
                                                "6 acara di luar dua tahun ke depan dilewati."));
}

// The plan of one school, with what a file's text has to carry safely: a
// note with the text's own separators and a long Indonesian text, a timetable
// name with a comma, a range across the new year, 29 February, two ranges of
// the same length over the same days (the one added last wins, so the order
// must come back too), a range not yet stored.
const QList<CalendarRange> kPlan{
    {7, day(2026, 12, 19), day(2027, 1, 3), CalendarRange::kHoliday,
     QStringLiteral("Libur semester; ganjil, kelas 7–9 \\ cadangan")},
    {8, day(2027, 3, 10), day(2027, 4, 8), QStringLiteral("RAMADAN"), QString()},
    {9, day(2028, 2, 29), day(2028, 2, 29), QStringLiteral("UJIAN, SUSULAN"),
     QStringLiteral("Ujian susulan bagi siswa yang sakit — ruang 1–4, mulai pukul tujuh pagi, membawa alat tulis "
                    "sendiri")},
    {12, day(2027, 5, 3), day(2027, 5, 7), QStringLiteral("UJIAN"), QStringLiteral("PAS")},
    {11, day(2027, 5, 3), day(2027, 5, 7), CalendarRange::kHoliday, QStringLiteral("Banjir")},
    {0, day(2027, 6, 1), day(2027, 6, 1), CalendarRange::kHoliday, QStringLiteral("Hari Lahir Pancasila")},
};

TEST(IcsExportTest, ReadBackOnAnotherComputerItIsTheSamePlan)
{
    // Writing the plan and then reading it back at kToday must give the same ranges in the same
    // order; the two ranges over the same days rely on that order.
    const IcsImport read = IcsCalendar::read(IcsCalendar::write(kPlan), kToday);
    QList<CalendarRange> expected = kPlan;
    // The id is the only field that does not travel through the file, so it is zeroed before
    // comparing.
    for (CalendarRange& range : expected) {
        range.id = 0; // the other computer numbers them
    }
    EXPECT_TRUE(read.readable);
    EXPECT_EQ(read.ranges, expected);
    EXPECT_EQ(read.problems, QStringList());
}

TEST(IcsExportTest, EachRangeIsOneStandardAllDayEvent)
{
    QList<CalendarRange> ranges = kPlan;
    // A second id-0 range with the same days and note is added, along with one that ends before it
    // starts. The expected event count is therefore six plus two, less the reversed one: seven.
    ranges << CalendarRange{0, day(2027, 6, 1), day(2027, 6, 1), CalendarRange::kHoliday,
                            QStringLiteral("Hari Lahir Pancasila")}
           << CalendarRange{13, day(2027, 8, 18), day(2027, 8, 17), CalendarRange::kHoliday,
                            QStringLiteral("terbalik")};
    const QByteArray ics = IcsCalendar::write(ranges);
    const QString text = QString::fromUtf8(ics);

    EXPECT_TRUE(text.startsWith(QStringLiteral("BEGIN:VCALENDAR\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPRODID:-//Lakri//Lakri %1//ID\r\n").arg(LakriVersion::kText)));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nVERSION:2.0\r\n")));
    // the new year's break: DTEND is the day after its last
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDTSTART;VALUE=DATE:20261219\r\n")));
    // The break's last day is 3 January 2027, so its DTEND is the 4th. Likewise, 29 February 2028
    // ends with DTEND 1 March.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDTEND;VALUE=DATE:20270104\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nDTEND;VALUE=DATE:20280301\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nX-LAKRI-JADWAL:RAMADAN\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("terbalik"))) << "a range ending before it starts is left out";

    // every line ends in CRLF and is folded at 75 bytes
    const QList<QByteArray> lines = ics.split('\n');
    // Since the file ends in a line break, splitting on \n leaves an empty last piece; only the
    // pieces before it are real lines.
    EXPECT_TRUE(lines.last().isEmpty());
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r')) << i;
        // The limit of 75 counts bytes without the trailing \r.
        EXPECT_LE(lines[i].size() - 1, 75) << lines[i].toStdString();
    }

    // one event, UID and DTSTAMP per range; UIDs unique and the same at every export
    const auto uids = [](const QString& ics) {
        QStringList found;
        for (const auto& match : QRegularExpression(QStringLiteral("\r\nUID:([^\r]*)\r\n")).globalMatch(ics)) {
            found << match.captured(1);
        }
        return found;
    };
    const QStringList first = uids(text);
    EXPECT_EQ(first.size(), 7);
    EXPECT_EQ(text.count(QStringLiteral("\r\nBEGIN:VEVENT\r\n")), 7);
    EXPECT_EQ(text.count(QStringLiteral("\r\nDTSTAMP:")), 7);
    // UIDs stay unique even for the two identical id-0 ranges.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 7);
    // The first UID follows from the first range's id, 7.
    EXPECT_EQ(first.first(), QStringLiteral("lakri-kalender-7"));
    // A second export gives the same UIDs in the same order, so a calendar program importing it
    // again can match each event.
    EXPECT_EQ(uids(QString::fromUtf8(IcsCalendar::write(ranges))), first);
}

} // namespace
