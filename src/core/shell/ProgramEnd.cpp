/*
 * Ends the program in a fixed order: m_ended is set, each owner's cleanup runs, then the
 * connection is released and the event loop is told to stop.
 */
#include "ProgramEnd.h"

#include "store/ScheduleConnection.h"

#include <QCoreApplication>

void ProgramEnd::setCleanup(const void* owner, std::function<void()> cleanup)
{
    if (cleanup)
        m_cleanups.insert(owner, std::move(cleanup));
    else
        m_cleanups.remove(owner);
}

void ProgramEnd::endNow()
{
    m_ended = true;
    for (const std::function<void()>& cleanup : std::as_const(m_cleanups))
        cleanup();
    m_connection.release();
    stopEventLoop();
}

void ProgramEnd::stopEventLoop()
{
    QCoreApplication::exit(0);
}
