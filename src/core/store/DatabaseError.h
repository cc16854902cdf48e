#pragma once

#include <QString>

#include <stdexcept>

// A failure of the schedule database or of the file work around it. It
// carries who gave the number (SQLite's result code or the system's errno,
// which mean different things) and the original text for the log; what a
// box shows comes from meaning().
class DatabaseError : public std::runtime_error
{
public:
    enum class Source
    {
        Sqlite,
        System
    };

    // A failure reported by SQLite, with its result code and message.
    DatabaseError(int number, const QString& description) : DatabaseError(Source::Sqlite, number, description) {}
    // A failure of a system call, with its errno value and the system's text.
    static DatabaseError system(int errnoValue);

    Source source() const { return m_source; }
    int number() const { return m_number; }
    // The original text (SQLite's or the system's, in English): for the log.
    QString description() const { return m_description; }
    // What went wrong and what staff can do, in Indonesian: for boxes and reports.
    QString meaning() const;

private:
    DatabaseError(Source source, int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_source(source), m_number(number), m_description(description)
    {
    }

    Source m_source;
    int m_number;
    QString m_description;
};
