// lakri-bel: the bell box. The bells of the schedule in the program folder,
// without a screen, a desktop or a window library: the service of a computer
// beside the amplifier. It rings as the desktop program does and takes the
// same bell lock, so beside members' desktop copies one of them rings.
#include "bell/BellJournal.h"
#include "bell/BellService.h"
#include "bell/JournalWriter.h"
#include "BellOutputs.h"
#include "CommandLine.h"
#include "platform/Clock.h"
#include "platform/CommandLauncher.h"
#include "platform/linux/ScheduleBellLock.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "platform/RegistryStore.h"
#include "platform/TerminationSignals.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "store/ScheduleConnection.h"
#include "TerminalAnswer.h"
#include "web/WebService.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The desktop program's name: the same settings, journal and bell lock places.
    QCoreApplication::setApplicationName(QStringLiteral("Lakri"));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (CommandLine::isAnswered(arguments))
        return answerOnTerminal(arguments);

    // systemd's stop ends the bells from the event loop, so the journal says so.
    TerminationSignals stopRequests;
    QObject::connect(&stopRequests, &TerminationSignals::received, &app, [](int number) {
        qCInfo(lcBell) << "signal" << number << "received; the bell box ends";
        QCoreApplication::quit();
    });

    ProgramFolder folder(QCoreApplication::applicationDirPath());
    SettingsStore settings(SettingsStore::defaultFilePath());
    ScheduleConnection connection;
    SystemClock clock;
    SystemLocaleInfo locale;
    ProcessLauncher launcher;
    ProgramEnd end(connection);
    BellOutputs outputs(settings);
    SoundDevice& sound = outputs.device();
    JsonRegistryStore registry = JsonRegistryStore::forThisUser();
    JournalWriter journalFile(BellJournal::defaultFilePath());
    BellJournal journal(journalFile, clock, sound);
    ScheduleBellLock bellLock(folder.databasePath());
    EngineServices services{folder, settings, connection, clock,    locale,   launcher,
                            sound,  end,      registry,   &journal, &bellLock};

    qCInfo(lcBell) << "bell box" << CommandLine::versionText() << "rings from" << folder.databasePath();
    BellService bells(services);
    bells.start();
    // The web page, when switched on in the settings: a bell box without a screen rings and stops from a phone.
    WebService web(services, bells, &checkOnThisComputer);
    QObject::connect(&journal, &BellJournal::bellSettled, &web.state(), &PageState::noteOutcome);
    web.start();
    // As the desktop program: the start is journalled once the first second was looked up.
    journal.programStarted(CommandLine::versionText());
    // The first beat may already have powered off (a start in the power-off second).
    const int status = end.hasEnded() ? 0 : QCoreApplication::exec();
    web.stop();
    bells.stop();
    journal.programEnded();
    return status;
}
