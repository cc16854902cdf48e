/*
 * Makes errno-based errors carry the system's text, and maps either source's number to the text
 * staff see.
 */
#include "DatabaseError.h"

#include "platform/ErrorText.h"

DatabaseError DatabaseError::system(int errnoValue)
{
    return DatabaseError(Source::System, errnoValue, qt_error_string(errnoValue));
}

QString DatabaseError::meaning() const
{
    return m_source == Source::System ? ErrorText::forSystemError(m_number) : ErrorText::forSqliteError(m_number);
}
