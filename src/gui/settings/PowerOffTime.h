#pragma once

#include <QString>

#include <optional>

// The daily power-off time as typed in the hour and minute fields.
class PowerOffTime
{
public:
    // "HH:MM" (two digits each, the form the bell compares with the clock)
    // for an hour 0-23 and a minute 0-59 of one or two digits; nothing otherwise.
    static std::optional<QString> fromFields(const QString& hour, const QString& minute);
};
