#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// The user's regional setting, as far as the program needs it: the long
// weekday name (the schedule matches it against the stored day names) and
// the date and time texts shown in the menu.
class LocaleInfo
{
public:
    virtual ~LocaleInfo() = default;
    // dayOfWeek: 1 = Monday ... 7 = Sunday.
    virtual QString longDayName(int dayOfWeek) const = 0;
    virtual QString dateText(const QDate& date) const = 0;
    virtual QString timeText(const QTime& time) const = 0;
};

// Reads the time locale (LC_ALL, else LC_TIME, else LANG) through Qt's system locale.
class SystemLocaleInfo final : public LocaleInfo
{
public:
    QString longDayName(int dayOfWeek) const override;
    QString dateText(const QDate& date) const override;
    QString timeText(const QTime& time) const override;
};
