#pragma once

#include "shell/Services.h"

#include <QDialog>

#include <functional>
#include <memory>

class BackupFrame;
class CalendarTab;
class NetworkTab;
class OptionsFrame;
class QLabel;
class QTabWidget;
class ScheduleTab;
class XPTextbox;

// The settings window (frmAtur): banner, picture and the tabs: the
// schedule, the options with backup and print, the help text, the school
// calendar and the web page on the school's network. Whenever
// it becomes active while the password option is on, it asks for the
// administrator password first. Closing it saves nothing: every option is
// saved the moment it changes, typed fields by their "Simpan".
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    static constexpr double kDesignWidth = 6195;
    static constexpr double kDesignHeight = 6675;

    // keepOnTop switches the clock window above other windows (or back) at once.
    explicit SettingsWindow(Services& services, QWidget* parent = nullptr, std::function<void(bool)> keepOnTop = {});
    ~SettingsWindow() override;

    static QString helpText();
    static QString bannerText();

    // The password gate; false when it closed the window.
    bool runPasswordGate();
    // Whether this activation should run the gate (see activation rules in the .cpp).
    void onActivated();

    QTabWidget* tabs() const { return m_tabs; }
    OptionsFrame* options() const { return m_options; }
    BackupFrame* backup() const { return m_backup; }
    ScheduleTab* schedule() const { return m_schedule; }
    XPTextbox* helpBox() const { return m_help; }
    NetworkTab* network() const { return m_network; }
    CalendarTab* calendar() const { return m_calendar; }

    // The schedule file changed under the window (a restore, another program): every tab reads it anew.
    void readScheduleAfresh();

    // Escape and the close box: the window closes unless an entry typed in the editor or a
    // network setting typed and not saved would be lost and the user keeps it.
    void reject() override;
    static QString unsavedEntryText();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTabs();
    void showHelp(int index);
    QRect twips(double left, double top, double width, double height) const;
    // Closes without asking about a typed entry: the password was refused.
    void closeRefused();

    Services& m_services;
    std::function<void(bool)> m_keepOnTop;
    QLabel* m_banner;
    QTabWidget* m_tabs;
    ScheduleTab* m_schedule;
    OptionsFrame* m_options;
    BackupFrame* m_backup;
    XPTextbox* m_help;
    CalendarTab* m_calendar;
    NetworkTab* m_network;
    bool m_gateOpen = false;
    bool m_closingRefused = false; // set while closeRefused closes the window
    bool m_leftForAnotherWindow = true;
};
