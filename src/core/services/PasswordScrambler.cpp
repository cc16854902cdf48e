#include "PasswordScrambler.h"

namespace PasswordScrambler {

namespace {
// Codes of the narrow (single-byte) code page: Latin-1 here; other characters become "?".
int narrowCode(QChar character)
{
    return character.unicode() <= 0xff ? character.unicode() : '?';
}

int hexDigit(QChar character)
{
    if (character >= QLatin1Char('0') && character <= QLatin1Char('9'))
        return character.unicode() - '0';
    if (character >= QLatin1Char('A') && character <= QLatin1Char('F'))
        return character.unicode() - 'A' + 10;
    return -1; // small letters count as no digit
}
} // namespace

QString scrambleText(const QString& plain)
{
    QString scrambled;
    for (const QChar character : plain) {
        // A 16-bit signed value: codes below the offset come out as FFxx.
        const auto value = quint16(qint16(narrowCode(character) - kOffset));
        scrambled += QLatin1Char(' ') + QString::number(value, 16).toUpper();
    }
    return scrambled;
}

QString unscrambleText(const QString& scrambled)
{
    QString plain;
    for (qsizetype at = 0; at + 1 < scrambled.size(); ++at) {
        const int high = hexDigit(scrambled.at(at));
        const int low = hexDigit(scrambled.at(at + 1));
        if (high < 0 || low < 0)
            continue;
        const int code = high * 16 + low + kOffset;
        if (code > 255)
            throw UnscrambleError("scrambled value out of range");
        plain += QChar(code);
    }
    return plain;
}

} // namespace PasswordScrambler
