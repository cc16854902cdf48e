#include "ProgramEnd.h"

#include "store/ScheduleConnection.h"

#include <QCoreApplication>

void ProgramEnd::endNow()
{
    m_ended = true;
    if (m_cleanup)
        m_cleanup();
    m_connection.release();
    stopEventLoop();
}

void ProgramEnd::stopEventLoop()
{
    QCoreApplication::exit(0);
}
