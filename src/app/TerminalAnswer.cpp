/*
 * Builds this computer's real facilities from the program folder and the settings file, then hands
 * them to the command-line answers or to the bell check. Each call makes its own settings, locale,
 * folder and facts and shares none of them, which is what lets checkOnThisComputer run on another
 * thread.
 */
#include "TerminalAnswer.h"

#include "bell/BellJournal.h"
#include "BellOutputs.h"
#include "CommandLine.h"
#include "platform/Clock.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "platform/LocaleInfo.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

#include <QCoreApplication>

int answerOnTerminal(const QStringList& arguments)
{
    ProgramFolder folder(QCoreApplication::applicationDirPath());
    SettingsStore settings(SettingsStore::defaultFilePath());
    SystemLocaleInfo locale;
    SystemClock clock;
    XdgAutostartEntry autostart(XdgAutostartEntry::defaultFilePath());
    LinuxSystemFacts facts(settings.value(SettingsKeys::SoundSink), LocalSingleInstance::defaultRuntimeDir(),
                           folder.databasePath(), autostart);
    // The facts get a way to look at the network output only when Snapcast is chosen. The target
    // is copied into the lambda, so it outlives this block.
    if (BellOutputs::choosesSnapcast(settings)) {
        const SnapcastTarget target = BellOutputs::snapcastTarget(settings);
        facts.setNetworkOutput([target] { return SnapcastOutput::look(target); });
    }
    GstSoundFileProbe sounds;
    return CommandLine::answer(arguments, {folder, settings, locale, clock, facts, sounds});
}

CheckReport checkOnThisComputer()
{
    ProgramFolder folder(QCoreApplication::applicationDirPath());
    SettingsStore settings(SettingsStore::defaultFilePath());
    SystemLocaleInfo locale;
    XdgAutostartEntry autostart(XdgAutostartEntry::defaultFilePath());
    LinuxSystemFacts facts(settings.value(SettingsKeys::SoundSink), LocalSingleInstance::defaultRuntimeDir(),
                           folder.databasePath(), autostart);
    GstSoundFileProbe sounds;
    return BellCheck({folder, settings, locale, facts, sounds}, BellJournal::defaultFilePath()).run();
}
