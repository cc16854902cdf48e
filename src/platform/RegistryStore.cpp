/*
 * Maps registry-style key paths onto nested JSON: each key is an object whose "keys" member holds
 * its child keys and whose "values" member holds named values, each an object with "type" and
 * "data". Reads walk down with findKey and change nothing. Writes go through the file's update,
 * where withKey rebuilds the path from the root down, because a child QJsonObject taken out of its
 * parent is a copy and must be reinserted at every level. Every name is looked up through
 * JsonFile::storedKey before the object is searched, changed or removed.
 */
#include "RegistryStore.h"

#include "JsonFile.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace {
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");
const QString kPlainString = QStringLiteral("REG_SZ");

QStringList keyNames(const QString& keyPath)
{
    // A leading, trailing or doubled backslash adds no empty name, and an empty key path names the
    // root itself.
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

using JsonFile::storedKey;

// The key at path below root, if every key along it exists.
std::optional<QJsonObject> findKey(QJsonObject key, const QStringList& path)
{
    // An empty path returns the root unchanged; the first missing name ends the walk with nullopt,
    // so a read never creates a key.
    for (const QString& name : path) {
        const QJsonObject children = key.value(kKeys).toObject();
        const QString stored = storedKey(children, name);
        if (!children.contains(stored))
            return std::nullopt;
        key = children.value(stored).toObject();
    }
    return key;
}

// Applies change to the key at path, creating missing keys, and returns the new root.
template <typename Change>
QJsonObject withKey(const QJsonObject& key, const QStringList& path, int depth, Change change)
{
    QJsonObject result = key;
    // depth counts the names already walked, so depth equal to path.size() means result is the
    // target key itself.
    if (depth == path.size()) {
        change(result);
        return result;
    }
    QJsonObject children = result.value(kKeys).toObject();
    const QString stored = storedKey(children, path.at(depth));
    // A missing child reads as an empty object, so the recursion creates it; for example, path {A,
    // B} on an empty store gives {keys: {A: {keys: {B: the changed key}}}}.
    children.insert(stored, withKey(children.value(stored).toObject(), path, depth + 1, change));
    result.insert(kKeys, children);
    return result;
}
} // namespace

JsonRegistryStore::JsonRegistryStore(QString currentUserFile, QString localMachineFile)
    : m_currentUser(std::make_unique<CachedJsonFile>(std::move(currentUserFile), JsonFile::Access::OwnerOnly)),
      // The machine-wide store is read by every user.
      m_localMachine(std::make_unique<CachedJsonFile>(std::move(localMachineFile), JsonFile::Access::Everyone))
{
}

JsonRegistryStore JsonRegistryStore::forThisUser()
{
    // GenericConfigLocation follows XDG_CONFIG_HOME, falling back to ~/.config.
    return JsonRegistryStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                 QStringLiteral("/Lakri/registry.json"),
                             QStringLiteral("/etc/xdg/Lakri/registry.json"));
}

QString JsonRegistryStore::readText(RegistryRoot root, const QString& keyPath, const QString& valueName) const
{
    const std::optional<QJsonObject> key = findKey(file(root).read(), keyNames(keyPath));
    if (!key)
        return {};
    const QJsonObject values = key->value(kValues).toObject();
    const QJsonObject value = values.value(storedKey(values, valueName)).toObject();
    // Any other type, or data that is not a JSON string, reads as empty, the same as a missing
    // value.
    if (value.value(kType).toString() != kPlainString || !value.value(kData).isString())
        return {};
    const QString data = value.value(kData).toString();
    // The text stops at the first NUL, so data "ab", NUL, "cd" reads as "ab".
    const qsizetype nul = data.indexOf(QChar(u'\0'));
    return nul < 0 ? data : data.left(nul);
}

WriteResult JsonRegistryStore::writeText(RegistryRoot root, const QString& keyPath, const QString& valueName,
                                         const QString& text)
{
    return file(root).update([&](QJsonObject& store) {
        store = withKey(store, keyNames(keyPath), 0, [&](QJsonObject& key) {
            QJsonObject values = key.value(kValues).toObject();
            // The old entry goes under its stored name before the new one is inserted under the
            // caller's spelling, so a value whose name differs only in case is replaced, not kept
            // beside it.
            values.remove(storedKey(values, valueName));
            values.insert(valueName, QJsonObject{{kType, kPlainString}, {kData, text}});
            key.insert(kValues, values);
        });
        return true;
    });
}

WriteResult JsonRegistryStore::deleteValue(RegistryRoot root, const QString& keyPath, const QString& valueName)
{
    const QStringList path = keyNames(keyPath);
    return file(root).update([&](QJsonObject& store) {
        const std::optional<QJsonObject> key = findKey(store, path);
        if (!key)
            return false; // a missing key: nothing to do, nothing created
        const QJsonObject values = key->value(kValues).toObject();
        if (!values.contains(storedKey(values, valueName)))
            return false;
        // findKey has already found the whole path, so withKey walks only existing keys and
        // creates none; the key stays even when its last value goes.
        store = withKey(store, path, 0, [&](QJsonObject& found) {
            QJsonObject kept = found.value(kValues).toObject();
            kept.remove(storedKey(kept, valueName));
            found.insert(kValues, kept);
        });
        return true;
    });
}
