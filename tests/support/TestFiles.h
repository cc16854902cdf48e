#pragma once

#include <QByteArray>
#include <QString>

// Whole files for tests, read and written in one go.

// The file's bytes; empty when it cannot be read.
QByteArray bytesOf(const QString& path);
// Writes the bytes over the file in place, as cp does: an existing file
// stays the same file, truncated first. True when every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes);
