#pragma once

#include <QJsonObject>
#include <QString>

// A small JSON object kept in one file. Reads never fail: a missing or
// unparsable file reads as an empty object. Writes replace the file
// atomically (new file, then rename), so a crash never leaves half a file.
// A file that cannot be parsed is not simply written over: it is first kept
// beside as "<name>.bad-<yyyyMMdd-HHmmss>", so what the user had can be recovered.
namespace JsonFile {
QJsonObject read(const QString& path);
// The spelling under which object holds name, matched without regard to
// case; name itself when it holds none.
QString storedKey(const QJsonObject& object, const QString& name);
bool write(const QString& path, const QJsonObject& object);
} // namespace JsonFile
