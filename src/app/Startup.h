#pragma once

#include "shell/Services.h"

#include <QString>

#include <memory>

class BellService;
class ClockWindow;
class SettingsOpener;
class SingleInstance;
class WebService;

// The program's start: one instance per user, the schedule file opened, the
// bell service made and started, the clock window shown.
class Startup
{
public:
    Startup(Services& services, SingleInstance& instance);
    ~Startup();

    // True when the clock window is up and the event loop should run; false
    // when the program is to end (another instance runs, which was brought to
    // the front or, when it does not answer, reported; or the schedule file is
    // missing or unusable, which has then been reported).
    bool run();

    BellService* bellService() const { return m_bells.get(); }
    ClockWindow* clockWindow() const { return m_clock.get(); }
    SettingsOpener* settingsOpener() const { return m_settings.get(); }
    WebService* webService() const { return m_web.get(); }

    static QString databaseMissingText(const QString& path);
    static QString unansweredText();

private:
    // Brings the running copy forward; true when there was none after all and
    // this start goes on as the one copy.
    bool activatePreviousInstance();
    void exitRoutine(bool force);

    Services& m_services;
    SingleInstance& m_instance;
    // Made before the clock and gone after it: the clock only shows what it says.
    std::unique_ptr<BellService> m_bells;
    std::unique_ptr<ClockWindow> m_clock;
    std::unique_ptr<SettingsOpener> m_settings;
    // Gone before the bell service its requests go to.
    std::unique_ptr<WebService> m_web;
};
