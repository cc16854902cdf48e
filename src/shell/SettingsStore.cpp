#include "SettingsStore.h"

#include "platform/JsonFile.h"

#include <QJsonObject>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Config");
} // namespace

SettingsStore::SettingsStore(QString filePath) : m_filePath(std::move(filePath)) {}

QString SettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Lakri/settings.json");
}

QString SettingsStore::read(const QString& key) const
{
    const QJsonObject section = JsonFile::read(m_filePath).value(kSection).toObject();
    return section.value(JsonFile::storedKey(section, key)).toString();
}

void SettingsStore::write(const QString& key, const QString& value)
{
    QJsonObject root = JsonFile::read(m_filePath);
    QJsonObject section = root.value(kSection).toObject();
    section.insert(JsonFile::storedKey(section, key), value);
    root.insert(kSection, section);
    JsonFile::write(m_filePath, root);
}
