#pragma once

#include "shell/Services.h"

#include <QWidget>

#include <functional>
#include <memory>

class ClockFace;
class QAction;
class QMenu;
class SettingKey;
class TrayIcon;

// The never-shown menu form (frmMenu): it owns the clock's popup menu
// (mnuFile), the tray menu (mnuKlikKa) and the tray icon, and runs their
// commands.
class MenuForm : public QWidget
{
    Q_OBJECT
public:
    MenuForm(Services& services, ClockFace& clock);
    ~MenuForm() override;

    static QString credit();
    static QString aboutText();

    // Runs the form's load: keep-on-top, then start minimised when the program ended so.
    void load();

    QMenu* fileMenu() const { return m_file; }
    QMenu* trayMenu() const { return m_tray; }
    TrayIcon& tray() const { return *m_trayIcon; }
    QAction* action(const QString& name) const;

    // The clock tick's date and time in the disabled first entries.
    void showDateTime(const QDateTime& now);
    // Marks the entry of the skin shown (none for an unknown name).
    void markSkin(const QString& skinName);

    // How "Pengaturan" opens the settings window: modal from the clock's menu, without waiting from the tray's.
    void setSettingsOpener(std::function<void(bool modal)> opener) { m_openSettings = std::move(opener); }

    // A line the About box adds below the version (who rings the bells); none when empty.
    void setBellNote(const QString& note) { m_bellNote = note; }
    // What today rings, on the tray icon's tooltip below the program's.
    void setDayNote(const QString& note);

    void manualBell(const QString& soundFile);
    void chooseSkin(const QString& skinName);
    void minimiseToTray();
    void restoreFromTray();
    void startMinimised();
    void showAbout();
    void exitProgram();
    void trayRightPressed();
    bool isMinimised() const;

private:
    QString trayTip() const;
    // Stores a setting the menu changed; a failure is only warned of in lcUi.
    void remember(const SettingKey& key, const QString& value);
    QAction* addEntry(QMenu* menu, const QString& name, const QString& caption, std::function<void()> command = {});

    Services& m_services;
    ClockFace& m_clock;
    QMenu* m_file;
    QMenu* m_tray;
    TrayIcon* m_trayIcon;
    QString m_soundPath;
    QString m_bellNote;
    QString m_dayNote;
    std::function<void(bool)> m_openSettings;
};
