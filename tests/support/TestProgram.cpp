#include "TestProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void TestProgram::copyBuiltSkins()
{
    const QString built = QFileInfo(shippedSchedule()).absolutePath() + QStringLiteral("/Skins");
    const QString skins = dir() + QStringLiteral("/Skins");
    QDir().mkpath(skins);
    for (const QString& file : QDir(built).entryList(QDir::Files))
        QFile::copy(built + QLatin1Char('/') + file, skins + QLatin1Char('/') + file);
}

QString TestProgram::shippedSchedule()
{
    return QStringLiteral(LAKRI_SHIPPED_SCHEDULE);
}
