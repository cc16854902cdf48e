#pragma once

#include <QString>

// Staff cannot act on "13 - database or disk is full" or "No such file or
// directory": these say in Indonesian what went wrong and what to do. The
// number stays in the box beside it and the original text goes to the log.
class ErrorText
{
public:
    // A failure of the system, by its errno value.
    static QString forSystemError(int errnoValue);
    // A failure reported by SQLite, by its primary or extended result code.
    static QString forSqliteError(int resultCode);
};
