#pragma once

#include <QString>

// The day-and-time lookup compares the regional day name with the stored
// one through SQLite's LIKE: letters A-Z in either case match, "%" and "_"
// in the regional name are wildcards, nothing else is folded. This is that
// comparison, for the checks that must judge a day name as the bell would.
namespace DayMatch {
bool like(QStringView pattern, QStringView text);
// The stored day name one of the seven names as the lookup compares them (the Indonesian regional names).
bool isKnownDay(const QString& stored);
// A time text the clock can ever show: HH:MM:SS, two digits each, in range.
bool isTimeText(const QString& text);
} // namespace DayMatch
