#pragma once

#include <QByteArray>

// A calendar as a calendar program exports it: a folded line, a multi-day event with
// its end exclusive, a timed event, and one carrying a timetable (PTS) a schedule may lack.
inline const QByteArray kSchoolCalendarIcs = "BEGIN:VCALENDAR\r\n"
                                             "VERSION:2.0\r\n"
                                             "PRODID:-//Sekolah//Kalender//ID\r\n"
                                             "BEGIN:VEVENT\r\n"
                                             "UID:libur-semester@sekolah\r\n"
                                             "DTSTAMP:20261201T000000Z\r\n"
                                             "DTSTART;VALUE=DATE:20261221\r\n"
                                             "DTEND;VALUE=DATE:20270102\r\n"
                                             "SUMMARY:Libur semester gan\r\n"
                                             " jil\r\n"
                                             "END:VEVENT\r\n"
                                             "BEGIN:VEVENT\r\n"
                                             "UID:rapat@sekolah\r\n"
                                             "DTSTAMP:20261201T000000Z\r\n"
                                             "DTSTART:20261216T090000\r\n"
                                             "DTEND:20261216T110000\r\n"
                                             "SUMMARY:Rapat guru\r\n"
                                             "END:VEVENT\r\n"
                                             "BEGIN:VEVENT\r\n"
                                             "UID:pts@sekolah\r\n"
                                             "DTSTAMP:20261201T000000Z\r\n"
                                             "DTSTART;VALUE=DATE:20270308\r\n"
                                             "DTEND;VALUE=DATE:20270313\r\n"
                                             "SUMMARY:Penilaian tengah semester\r\n"
                                             "X-LAKRI-JADWAL:PTS\r\n"
                                             "END:VEVENT\r\n"
                                             "END:VCALENDAR\r\n";
