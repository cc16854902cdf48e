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

// What the windows are given instead of reaching for globals: the program's
// folder, its settings and connection, and the platform facilities (real ones
// in the program, fakes in tests).
struct Services
{
    ProgramFolder& folder;
    SettingsStore& settings;
    ScheduleConnection& connection;
    Clock& clock;
    LocaleInfo& locale;
    CommandLauncher& launcher;
    MessageBoxes& boxes;
    SoundDevice& sound;
    ProgramEnd& end;
    WindowHints& hints;
    RegistryStore& registry;
};
