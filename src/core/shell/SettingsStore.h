#pragma once

#include "platform/CachedJsonFile.h"

#include <QString>

#include <optional>
#include <vector>

class PowerOffTime;
class SettingKey;

// The per-user settings: application "Lakri", section "Config". Keys match
// without regard to case, values are stored exactly as written, and every
// read asks the file whether it changed, so a change acts at the next read;
// the bell reads some keys every second, so an unchanged file is not parsed again.
// What a stored text means is the key's (SettingsKeys): readers get the
// key's value, never decide one of their own.
class SettingsStore
{
public:
    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME/Lakri/settings.json (~/.config when unset).
    static QString defaultFilePath();

    // The key's value: what is stored when the key takes it, else the key's fallback.
    QString value(const SettingKey& key) const;
    // A switch: on only when stored "Y".
    bool isOn(const SettingKey& key) const;
    // The daily power-off time; nothing for never, and for a time that cannot be read.
    std::optional<PowerOffTime> powerOffTime() const;
    // The text as stored, "" when absent: for checks that name a value the
    // program cannot use, and for tests.
    QString storedText(const QString& keyName) const;
    QString storedText(const SettingKey& key) const;

    // Stored exactly as given (the program writes only the key's own forms:
    // writeSwitch, PowerOffTime::stored, ...), or why not; a failure leaves
    // the file as it was.
    WriteResult write(const SettingKey& key, const QString& value);
    WriteResult writeSwitch(const SettingKey& key, bool on);
    // Several keys in one write of the file: all stored, or none (a reader
    // watching the file sees them change together).
    struct Change
    {
        const SettingKey* key;
        QString value;
    };
    WriteResult write(const std::vector<Change>& changes);

    QString filePath() const { return m_file.path(); }
    // How many times the file was parsed (tests).
    int parseCount() const { return m_file.parseCount(); }

private:
    CachedJsonFile m_file;
};
