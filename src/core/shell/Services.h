#pragma once

class BellEvents;
class BellLock;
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
class StartupEntry;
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
    // Told of every bell, repeat, power-off and failure (the bell journal); none when null.
    BellEvents* events = nullptr;
    // Decides whether this copy rings the schedule's bells; every copy rings when null.
    BellLock* bellLock = nullptr;
};

// What the windows are given on top: the boxes, the window manager's hints
// and the start-with-the-desktop entry the options switch.
struct Services : EngineServices
{
    MessageBoxes& boxes;
    WindowHints& hints;
    StartupEntry& startup;
};
