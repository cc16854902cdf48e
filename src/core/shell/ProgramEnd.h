#pragma once

#include <functional>

class ScheduleConnection;

// Ends the running program at once (Exit, power-off, restore): the tray icon
// goes, the connection is released, the event loop stops. No window is
// unloaded and nothing is written.
class ProgramEnd
{
public:
    explicit ProgramEnd(ScheduleConnection& connection) : m_connection(connection) {}
    virtual ~ProgramEnd() = default;

    // Run first when the program ends (the tray removes its icon here).
    void setCleanup(std::function<void()> cleanup) { m_cleanup = std::move(cleanup); }
    void endNow();
    bool hasEnded() const { return m_ended; }

protected:
    virtual void stopEventLoop();

private:
    ScheduleConnection& m_connection;
    std::function<void()> m_cleanup;
    bool m_ended = false;
};
