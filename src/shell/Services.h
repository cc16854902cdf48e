#pragma once

class Clock;
class CommandLauncher;
class LocaleInfo;
class MessageBoxes;
class ProgramEnd;
class ProgramFolder;
class RegistryStore;
class ScheduleConnection;
class SettingsStore;
class SoundDevice;
class WindowHints;

// What the bell engine is given instead of reaching for globals: the
// program's folder, its settings and connection, and the platform facilities
// (real ones in the program, fakes in tests). None of it needs a window.
struct EngineServices
{
    ProgramFolder& folder;
    SettingsStore& settings;
    ScheduleConnection& connection;
    Clock& clock;
    LocaleInfo& locale;
    CommandLauncher& launcher;
    SoundDevice& sound;
    ProgramEnd& end;
    RegistryStore& registry;
};

// What the windows are given on top: the boxes and the window manager's hints.
struct Services : EngineServices
{
    MessageBoxes& boxes;
    WindowHints& hints;
};
