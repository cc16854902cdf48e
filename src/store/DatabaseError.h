#pragma once

#include <QString>

#include <stdexcept>

// A failure of the schedule database, carrying SQLite's error number and
// message for the error box.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
