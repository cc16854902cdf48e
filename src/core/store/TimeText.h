#pragma once

#include <QString>
#include <QTime>

// The schedule's time text: "HH:MM:SS", always eight characters, so that
// comparing two as text orders them by time of day.
namespace TimeText {
QString from(int hour, int minute, int second);
QString from(const QTime& time);
// A time text the clock can ever show: HH:MM:SS, two digits each, in range.
bool isValid(const QString& text);
} // namespace TimeText
