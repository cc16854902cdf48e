#pragma once

#include "Fakes.h"
#include "platform/RegistryStore.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsStore.h"
#include "store/ScheduleConnection.h"

#include <QTemporaryDir>

// A throwaway program folder (with a copy of the shipped schedule unless
// told otherwise), its own settings and registry files and fake platform
// facilities: everything the bell engine needs, no window.
class EngineTestProgram
{
public:
    explicit EngineTestProgram(bool withSchedule = true);
    virtual ~EngineTestProgram() = default;

    QString dir() const { return m_dir.path(); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("Lakri.db3")); }
    // Opens the connection on the folder's schedule file.
    void openSchedule() { connection.open(databasePath()); }

    // The shipped schedule built with the project, and the folder it was built in.
    static QString shippedSchedule();
    static QString builtProgramFolder();

    QTemporaryDir m_dir;
    ProgramFolder folder;
    SettingsStore settings;
    ScheduleConnection connection;
    FakeClock clock;
    FakeLocale locale;
    RecordingLauncher launcher;
    RecordingSoundDevice sound;
    RecordingProgramEnd end{connection};
    JsonRegistryStore registry;
    EngineServices engine;
};
