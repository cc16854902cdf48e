#pragma once

#include <QString>

// The per-user settings: application "Lakri", section "Config". Keys match
// without regard to case, values come back exactly as written, and every
// read asks the file afresh (no cache), so a change acts at the next read.
class SettingsStore
{
public:
    explicit SettingsStore(QString filePath);

    // $XDG_CONFIG_HOME/Lakri/settings.json (~/.config when unset).
    static QString defaultFilePath();

    QString read(const QString& key) const;
    void write(const QString& key, const QString& value);

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
};
