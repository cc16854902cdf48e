#include "bell/BellJournal.h"
#include "bell/JournalWriter.h"
#include "CommandLine.h"
#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/linux/GstSoundDevice.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/ScheduleBellLock.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "platform/LocaleInfo.h"
#include "platform/RegistryStore.h"
#include "platform/SoundFileProbe.h"
#include "platform/SystemFacts.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "Startup.h"
#include "store/ScheduleConnection.h"
#include "TerminalAnswer.h"
#include "widgets/EnterPressesButton.h"
#include "widgets/IndonesianQtTexts.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowHints.h"
#include "widgets/WindowKeeper.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // --help, --version, --check, --next, --kalender: answered on the terminal, no clock, no lock.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (CommandLine::isAnswered(arguments)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Lakri"));
        return answerOnTerminal(arguments);
    }

    // Without a screen the bells must ring all the same: run on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lakri"));
    QApplication::setQuitOnLastWindowClosed(false); // the clock may be hidden in the tray
    // Qt's own buttons and menus, in the program's language.
    IndonesianQtTexts qtTexts;
    QApplication::installTranslator(&qtTexts);

    ProgramFolder folder(QApplication::applicationDirPath());
    SettingsStore settings(SettingsStore::defaultFilePath());
    ScheduleConnection connection;
    SystemClock clock;
    SystemLocaleInfo locale;
    ProcessLauncher launcher;
    QtMessageBoxes boxes;
    ProgramEnd end(connection);

    LocalSingleInstance instance(LocalSingleInstance::defaultRuntimeDir());
    // Cheap to create: the sound stack starts on its own thread once the
    // event loop runs, while the clock is already on the screen.
    GstSoundDevice sound(settings.value(SettingsKeys::SoundSink));
    DesktopWindowHints hints;
    WindowKeeper keeper(hints);
    EnterPressesButton enterKey;
    JsonRegistryStore registry = JsonRegistryStore::forThisUser();
    JournalWriter journalFile(BellJournal::defaultFilePath());
    BellJournal journal(journalFile, clock, sound);
    // One schedule, one bell engine: among every copy on this computer ringing from it.
    ScheduleBellLock bellLock(folder.databasePath());
    XdgAutostartEntry autostart(XdgAutostartEntry::defaultFilePath());
    Services services{
        {folder, settings, connection, clock, locale, launcher, sound, end, registry, &journal, &bellLock},
        boxes,
        hints,
        autostart};

    Startup startup(services, instance);
    const bool running = startup.run();
    if (running)
        journal.programStarted(CommandLine::versionText());
    // The first tick may already have powered off (a start in the power-off second).
    if (!running || end.hasEnded()) {
        if (running)
            journal.programEnded();
        return 0;
    }
    const int status = QApplication::exec();
    journal.programEnded();
    return status;
}
