/*
 * Plain read and write of a JSON object file. Read returns an empty object on any failure. Write
 * creates the folder, copies an existing non-object file aside, then replaces the file through
 * QSaveFile, so readers see either the old content or the new, never a mix.
 */
#include "JsonFile.h"

#include "Logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace JsonFile {

QJsonObject read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

QString storedKey(const QJsonObject& object, const QString& name)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The first key that matches without regard to case wins. For example, with "Volume"
        // stored, storedKey(object, "volume") returns "Volume", so a write updates that key rather
        // than adding a second one.
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return name;
}

namespace {
// Keeps an existing file that does not hold a JSON object (truncated, not
// JSON) beside itself before it is replaced; false when that failed.
bool keepUnreadable(const QString& path)
{
    QFile file(path);
    // A missing or unopenable file has nothing to keep, so the write goes ahead.
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray content = file.readAll();
    file.close();
    if (QJsonDocument::fromJson(content).isObject())
        return true;
    const QString kept =
        path + QStringLiteral(".bad-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // An existing copy with the same second's name is left as it is, so a second write within that
    // second adds no copy.
    if (!QFile::exists(kept) && !QFile::copy(path, kept)) {
        qCWarning(lcSettings) << "unreadable file" << path << "could not be kept as" << kept << "; left unchanged";
        return false;
    }
    qCWarning(lcSettings) << "unreadable file" << path << "kept as" << kept << "before it is written anew";
    return true;
}
} // namespace

bool write(const QString& path, const QJsonObject& object)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcSettings) << "cannot create the folder of" << path;
        return false;
    }
    if (!keepUnreadable(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcSettings) << "cannot write" << path << ":" << file.errorString();
        return false;
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qCWarning(lcSettings) << "cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace JsonFile
