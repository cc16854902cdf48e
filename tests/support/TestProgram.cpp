#include "TestProgram.h"

#include <QFile>

#ifndef LAKRI_SHIPPED_SCHEDULE
#error "LAKRI_SHIPPED_SCHEDULE must name the built Lakri.db3"
#endif

TestProgram::TestProgram(bool withSchedule)
    : folder(m_dir.path())
    , settings(m_dir.filePath(QStringLiteral("config/Lakri/settings.json")))
    , registry(m_dir.filePath(QStringLiteral("config/Lakri/registry.json")), m_dir.filePath(QStringLiteral("etc-xdg/Lakri/registry.json")))
    , services{folder, settings, connection, clock, locale, launcher, boxes, sound, end, hints, registry}
{
    if (withSchedule) {
        QFile::copy(shippedSchedule(), databasePath());
        QFile::setPermissions(databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
}

QString TestProgram::shippedSchedule()
{
    return QStringLiteral(LAKRI_SHIPPED_SCHEDULE);
}
