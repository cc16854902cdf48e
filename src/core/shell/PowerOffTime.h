#pragma once

#include <QString>

#include <optional>

// The daily power-off time. Stored as "HH:MM" (two digits each, the form
// the bell compares with the clock); typed as an hour and a minute of one or
// two digits. This is the one place that reads either form.
class PowerOffTime
{
public:
    // "HH:MM" with an hour 00-23 and a minute 00-59, exactly as stored;
    // nothing for anything else ("0" for never, "7:5", " 13:30", "24:00").
    static std::optional<PowerOffTime> fromStored(const QString& stored);
    // The hour 0-23 and minute 0-59 as typed in the fields, one or two digits
    // each with blanks around them allowed; nothing otherwise.
    static std::optional<PowerOffTime> fromFields(const QString& hour, const QString& minute);

    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    // "07:05": what the settings store keeps.
    QString stored() const;
    // "07" and "05", for the two fields.
    QString hourText() const;
    QString minuteText() const;
    // The power-off second, given the clock's "HH:MM:SS": at 13:30:00 only for "13:30".
    bool isDue(const QString& timeText) const;

    bool operator==(const PowerOffTime&) const = default;

private:
    PowerOffTime(int hour, int minute) : m_hour(hour), m_minute(minute) {}

    int m_hour;
    int m_minute;
};
