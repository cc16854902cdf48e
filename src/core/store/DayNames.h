#pragma once

#include <QString>
#include <QStringList>

// The stored day names, upper-case Indonesian, Monday first. A day's number
// is its position in this list counting from 1.
namespace DayNames {
const QStringList& all();
// 1..7 -> "SENIN".."MINGGU"; anything else -> "".
QString name(int dayNumber);
// "SENIN" -> 1 ... "MINGGU" -> 7 (exact match); 0 when not a day name.
int number(const QString& name);
} // namespace DayNames
