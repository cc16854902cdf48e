/*
 * Reads and writes the per-user settings as a JSON file, with every key inside one "Config"
 * object. Each read loads the file anew through m_file and hands the stored text to the key's
 * check, so readers get the fallback for absent or unreadable text. Reads and writes both find the
 * entry's name through JsonFile::storedKey(), so they address the same entry. Writes run inside
 * m_file.update(), whose callback reports whether anything changed.
 */
#include "SettingsStore.h"

#include "PowerOffTime.h"
#include "SettingsKeys.h"
#include "SettingsSchema.h"

#include <QJsonObject>
#include <QStandardPaths>

namespace {
const QString kSection = QStringLiteral("Config");
} // namespace

SettingsStore::SettingsStore(QString filePath) : m_file(std::move(filePath), JsonFile::Access::OwnerOnly) {}

QString SettingsStore::defaultFilePath()
{
    // Under the generic config folder, for example ~/.config/Lakri/settings.json on Linux.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Lakri/settings.json");
}

QString SettingsStore::storedText(const QString& keyName) const
{
    const QJsonObject section = m_file.read().value(kSection).toObject();
    // An absent key or a non-text value reads as "", which the key's check then judges.
    return section.value(JsonFile::storedKey(section, keyName)).toString();
}

QString SettingsStore::storedText(const SettingKey& key) const
{
    return storedText(key.name());
}

QString SettingsStore::value(const SettingKey& key) const
{
    return key.valueOf(storedText(key.name()));
}

bool SettingsStore::isOn(const SettingKey& key) const
{
    return value(key) == SettingsSchema::kOn;
}

std::optional<PowerOffTime> SettingsStore::powerOffTime() const
{
    // ShutD "0", or a time that cannot be read, gives nothing, so there is no power-off.
    return PowerOffTime::fromStored(value(SettingsKeys::ShutD));
}

WriteResult SettingsStore::write(const SettingKey& key, const QString& value)
{
    // A single-key write is a batch of one change.
    return write({{&key, value}});
}

WriteResult SettingsStore::write(const std::vector<Change>& changes)
{
    return m_file.update([&](QJsonObject& root) {
        QJsonObject section = root.value(kSection).toObject();
        bool changed = false;
        for (const Change& change : changes) {
            const QString stored = JsonFile::storedKey(section, change.key->name());
            // Already so: nothing to write (opening the settings window ticks its boxes from the file).
            if (section.value(stored) == QJsonValue(change.value))
                continue;
            section.insert(stored, change.value);
            changed = true;
        }
        // toObject() returned a copy, so the edited section is put back only when something
        // changed, and that flag is returned to update().
        if (changed)
            root.insert(kSection, section);
        return changed;
    });
}

WriteResult SettingsStore::writeSwitch(const SettingKey& key, bool on)
{
    return write(key, SettingsSchema::switchText(on));
}
