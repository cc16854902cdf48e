/*
 * Extends EngineTestProgram with UI fakes and a real autostart entry, all gathered into services,
 * which refers to them and so must stay declared after boxes, hints and autostart.
 */
#include "TestProgram.h"

#include <QDir>
#include <QFile>

TestProgram::TestProgram(bool withSchedule)
    : EngineTestProgram(withSchedule),
      autostart(XdgAutostartEntry::defaultFilePath()), services{engine, boxes, hints, autostart}
{
}

void TestProgram::copyBuiltSkins()
{
    const QString built = builtProgramFolder() + QStringLiteral("/Skins");
    const QString skins = dir() + QStringLiteral("/Skins");
    QDir().mkpath(skins);
    for (const QString& file : QDir(built).entryList(QDir::Files))
        QFile::copy(built + QLatin1Char('/') + file, skins + QLatin1Char('/') + file);
}
