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
    return section.value(JsonFile::storedKey(section, key)).toString();
}

WriteResult SettingsStore::write(const QString& key, const QString& value)
{
    return m_file.update([&](QJsonObject& root) {
        QJsonObject section = root.value(kSection).toObject();
        const QString stored = JsonFile::storedKey(section, key);
        // Already so: nothing to write (opening the settings window ticks its boxes from the file).
        if (section.value(stored) == QJsonValue(value))
            return false;
        section.insert(stored, value);
        root.insert(kSection, section);
        return true;
    });
}
