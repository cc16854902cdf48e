#pragma once

#include <QHash>

#include <functional>

class ScheduleConnection;

// Ends the running program at once (Exit, power-off, restore): the tray icon
// goes, the web page stops answering, the connection is released, the event
// loop stops. No window is unloaded and nothing is written.
class ProgramEnd
{
public:
    explicit ProgramEnd(ScheduleConnection& connection) : m_connection(connection) {}
    virtual ~ProgramEnd() = default;

    // Run first when the program ends, one per owner (the tray removes its
    // icon here, the web page stops its server); an empty one forgets owner's.
    void setCleanup(const void* owner, std::function<void()> cleanup);
    void endNow();
    bool hasEnded() const { return m_ended; }

protected:
    virtual void stopEventLoop();

private:
    ScheduleConnection& m_connection;
    QHash<const void*, std::function<void()>> m_cleanups;
    bool m_ended = false;
};
