#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class LocaleInfo;
class ProgramFolder;
class SettingsStore;
class SoundFileProbe;
class SystemFacts;

// The options answered on the terminal without showing the clock, before
// the single-instance lock: --help, --version, --check, --next, --kalender and
// the calendar's --kalender-impor, --kalender-ekspor. Any other
// argument leaves the program to start as usual.
namespace CommandLine {

// What the answers look at: the real computer's, made by main(), or fakes.
struct Facilities
{
    ProgramFolder& folder;
    SettingsStore& settings;
    LocaleInfo& locale;
    Clock& clock;
    SystemFacts& facts;
    SoundFileProbe& sounds;
};

// True when arguments (without the program name) hold one of the options.
bool isAnswered(const QStringList& arguments);
// Answers the first option on standard output and returns the exit status.
// Needs a QCoreApplication.
int answer(const QStringList& arguments, const Facilities& with);

QString helpText();
QString versionText();

} // namespace CommandLine
