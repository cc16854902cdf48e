/*
 * Reimplements the LIKE comparison that the day lookup uses, so a day name can be judged without
 * the database, and adds a strict time-text test. like() matches one character at a time and
 * recurses on the rest. isKnownDay tries each regional day name as the pattern against the stored
 * text.
 */
#include "DayMatch.h"

#include "store/DayNames.h"

#include <QRegularExpression>

namespace {
// Only ASCII A-Z are lowered. Every other character, accented letters included, must match
// exactly.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
}
} // namespace

namespace DayMatch {

bool like(QStringView pattern, QStringView text)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    const QChar first = pattern.front();
    // '%' tries every split of the text, from none of it to all of it, so the pattern "S%" matches
    // "Senin".
    if (first == QLatin1Char('%')) {
        for (qsizetype skip = 0; skip <= text.size(); ++skip) {
            if (like(pattern.mid(1), text.mid(skip)))
                return true;
        }
        return false;
    }
    if (text.isEmpty())
        return false;
    // '_' takes any one character. An empty text has already failed it above.
    if (first != QLatin1Char('_') && folded(first) != folded(text.front()))
        return false;
    return like(pattern.mid(1), text.mid(1));
}

bool isKnownDay(const QString& stored)
{
    for (const QString& day : DayNames::all()) {
        if (like(day, stored))
            return true;
    }
    return false;
}

bool isTimeText(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"));
    return time.match(text).hasMatch();
}

} // namespace DayMatch
