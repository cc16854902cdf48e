#pragma once

#include <QString>

#include <stdexcept>

// The old, reversible form of the administrator password (mSecure): each
// character's code less an offset, in upper-case hexadecimal, each piece
// after one space. Only read now, to accept a password stored that way.
namespace PasswordScrambler {

inline constexpr int kOffset = 13;

class UnscrambleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QString scrambleText(const QString& plain);
// Reads every two-character window of hex digits; throws UnscrambleError
// when a window's value plus the offset is above 255.
QString unscrambleText(const QString& scrambled);

} // namespace PasswordScrambler
