/*
 * Keeps the settings as string values in the "Config" object of a JSON file opened for its owner
 * only. Each read parses the file afresh, and each write changes the section through
 * JsonFile::update. Keys go through JsonFile::storedKey against the section, so a read and a write
 * resolve the same stored name.
 */
#include "SettingsStore.h"

#include <QJsonObject>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Config");
} // namespace

SettingsStore::SettingsStore(QString filePath) : m_file(std::move(filePath), JsonFile::Access::OwnerOnly) {}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Lakri/settings.json");
}

QString SettingsStore::read(const QString& key) const
{
    const QJsonObject section = m_file.read().value(kSection).toObject();
    // A missing key, or a value that is not a string, reads as an empty string.
    return section.value(JsonFile::storedKey(section, key)).toString();
}

void SettingsStore::write(const QString& key, const QString& value)
{
    m_file.update([&](QJsonObject& root) {
        QJsonObject section = root.value(kSection).toObject();
        section.insert(JsonFile::storedKey(section, key), value);
        // The whole section is put back, since toObject above returned a copy.
        root.insert(kSection, section);
        return true;
    });
}
