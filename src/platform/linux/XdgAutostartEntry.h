#pragma once

#include "StartupEntry.h"

// A desktop entry in the XDG autostart folder, which every freedesktop
// session reads when the user logs in.
class XdgAutostartEntry final : public StartupEntry
{
public:
    explicit XdgAutostartEntry(QString filePath) : m_filePath(std::move(filePath)) {}
    // $XDG_CONFIG_HOME/autostart/lakri.desktop (~/.config when unset), read at the call.
    static QString defaultFilePath();

    WriteResult add(const QString& programPath) override;
    WriteResult remove() override;
    bool exists() const override;
    Inspection inspect(const QString& programPath) const override;

    QString filePath() const { return m_filePath; }
    // The Exec value that starts programPath with no arguments, quoted and escaped
    // as the desktop entry format asks.
    static QString execLine(const QString& programPath);
    // The program an Exec value starts, unquoted and unescaped as a session
    // does it: its first argument; empty when there is none.
    static QString startedProgram(const QString& exec);

private:
    QString m_filePath;
};
