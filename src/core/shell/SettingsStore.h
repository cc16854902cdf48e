#pragma once

#include "platform/CachedJsonFile.h"

#include <QString>

// The per-user settings: application "Lakri", section "Config". Keys match
// without regard to case, values come back exactly as written, and every
// read asks the file whether it changed, so a change acts at the next read;
// the bell reads some keys every second, so an unchanged file is not parsed again.
class SettingsStore
{
public:
    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME/Lakri/settings.json (~/.config when unset).
    static QString defaultFilePath();

    QString read(const QString& key) const;
    // Stored, or why not; a failure leaves the file as it was and a warning in lcSettings.
    WriteResult write(const QString& key, const QString& value);

    QString filePath() const { return m_file.path(); }
    // How many times the file was parsed (tests).
    int parseCount() const { return m_file.parseCount(); }

private:
    CachedJsonFile m_file;
};
