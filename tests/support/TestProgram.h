#pragma once

#include "Fakes.h"
#include "platform/RegistryStore.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsStore.h"
#include "store/ScheduleConnection.h"

#include <QTemporaryDir>

#include <memory>

// A throwaway program folder (with a copy of the shipped schedule unless
// told otherwise), its own settings file and fake platform facilities.
class TestProgram
{
public:
    explicit TestProgram(bool withSchedule = true);

    QString dir() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("Lakri.db3")); }
    // Opens the connection on the folder's schedule file.
    void openSchedule() { connection.open(databasePath()); }

    // The shipped schedule built with the project.
    static QString shippedSchedule();
    // Copies the built skins and icons into this program folder.
    void copyBuiltSkins();

    QTemporaryDir m_dir;
    ProgramFolder folder;
    SettingsStore settings;
    ScheduleConnection connection;
    FakeClock clock;
    FakeLocale locale;
    RecordingLauncher launcher;
    ScriptedMessageBoxes boxes;
    RecordingSoundDevice sound;
    RecordingProgramEnd end{connection};
    RecordingWindowHints hints;
    JsonRegistryStore registry;
    Services services;
};
