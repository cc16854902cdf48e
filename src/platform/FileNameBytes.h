#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// File names on Linux are bytes, not text: a sound copied from an old Windows
// disk may be called "bel\xe9.wav" (Latin-1), which is not UTF-8. Qt turns such
// bytes into U+FFFD and its folder listings leave such files out, so their
// names could never reach the player. This codec keeps every byte: each byte
// that is not part of valid UTF-8 becomes one of the code points
// U+DC80..U+DCFF (the usual "surrogate escape") and goes back to the same byte.
// Valid UTF-8 decodes exactly as QString::fromUtf8 does, so ordinary names,
// and every text that is not a file name, are unchanged either way.
namespace FileNameBytes {
QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);

// The text with each escaped byte shown as U+FFFD, for matching and showing
// (a regular expression does not match text holding a lone surrogate).
QString readable(QString text);

// Is there anything at path (links followed)?
bool exists(const QString& path);
// A regular file at path (links followed).
bool isFile(const QString& path);
// A regular file with content at path (links followed): a sound that can be opened.
bool isNonEmptyFile(const QString& path);
// The names in folder except "." and "..", sorted; empty when it cannot be listed.
QStringList entryNames(const QString& folder);
} // namespace FileNameBytes
