/*
 * Sets up everything the engine needs inside a temporary folder. The member initialisers rely on
 * declaration order: the temporary folder exists before any path is taken from it, and the engine
 * is declared last, after every member it is given.
 */
#include "EngineTestProgram.h"

#include <QFile>
#include <QFileInfo>

#ifndef LAKRI_SHIPPED_SCHEDULE
#error "LAKRI_SHIPPED_SCHEDULE must name the built Lakri.db3"
#endif

EngineTestProgram::EngineTestProgram(bool withSchedule)
    : folder(m_dir.path()), settings(m_dir.filePath(QStringLiteral("config/Lakri/settings.json"))),
      registry(m_dir.filePath(QStringLiteral("config/Lakri/registry.json")),
               m_dir.filePath(QStringLiteral("etc-xdg/Lakri/registry.json"))),
      engine{folder, settings, connection, clock, locale, launcher, sound, end, registry}
{
    if (withSchedule) {
        QFile::copy(shippedSchedule(), databasePath());
        // Owner read and write are set so the engine can change the copy whatever permissions the
        // source had.
        QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString EngineTestProgram::shippedSchedule()
{
    return QStringLiteral(LAKRI_SHIPPED_SCHEDULE);
}

QString EngineTestProgram::builtProgramFolder()
{
    // The built program folder is taken to be the folder holding the shipped schedule.
    return QFileInfo(shippedSchedule()).absolutePath();
}
