#include "Startup.h"

#include "bell/BellService.h"
#include "clock/ClockWindow.h"
#include "menu/MenuForm.h"
#include "platform/Logging.h"
#include "platform/SingleInstance.h"
#include "settings/LeftoverSweep.h"
#include "settings/SettingsOpener.h"
#include "shell/ProgramFolder.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "TerminalAnswer.h"
#include "web/WebService.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFileInfo>

Startup::Startup(Services& services, SingleInstance& instance) : m_services(services), m_instance(instance) {}

Startup::~Startup() = default;

QString Startup::databaseMissingText(const QString& path)
{
    return QStringLiteral("Database '") + path + QStringLiteral("' tidak ada");
}

bool Startup::run()
{
    if (!m_instance.becomePrimary() && !activatePreviousInstance())
        return false;

    const QString path = m_services.folder.databasePath();
    if (!QFileInfo::exists(path)) { // a folder of that name counts as present; opening it fails below
        m_services.boxes.show({BoxIcon::Stop, BoxButtons::Ok, {}, databaseMissingText(path)});
        exitRoutine(false);
        return false;
    }
    // Before the clock starts ringing: a directory listing, and rarely a removal.
    LeftoverSweep::sweep(QFileInfo(path).absolutePath());
    LeftoverSweep::sweep(m_services.folder.backupFolder());
    try {
        m_services.connection.open(path);
    } catch (const DatabaseError& error) {
        qCWarning(lcStore) << "cannot open the schedule" << path << ":" << error.number() << error.description();
        m_services.boxes.errorBox(error);
        return false;
    }

    m_bells = std::make_unique<BellService>(m_services);
    m_clock = std::make_unique<ClockWindow>(m_services, *m_bells);
    m_services.boxes.setOwner(m_clock.get()); // every box is a dialog of the clock
    m_settings = std::make_unique<SettingsOpener>(m_services, m_clock.get());
    m_settings->setKeepOnTop([this](bool on) { m_clock->setKeepOnTop(on); });
    m_clock->menu().setSettingsOpener([this](bool modal) { m_settings->open(modal); });
    QObject::connect(&m_instance, &SingleInstance::activationRequested, m_clock.get(), &ClockWindow::bringToFront);
    // A timetable copied in by another program shows in an open editor at once.
    QObject::connect(m_bells.get(), &BellService::scheduleReplaced, m_clock.get(), [this] {
        if (SettingsWindow* window = m_settings->openWindow())
            window->readScheduleAfresh();
    });
    // Everything is wired: the second of the start is looked up, so the clock shows the time when it appears.
    m_bells->start();
    // The web page, when switched on: it follows the network settings itself.
    m_web = std::make_unique<WebService>(m_services, *m_bells, &checkOnThisComputer);
    m_web->start();
    m_clock->showUnlessMinimised();
    return true;
}

QString Startup::unansweredText()
{
    return QStringLiteral("Lakri sudah berjalan tetapi tidak menjawab. Tutup Lakri yang lama atau mulai ulang "
                          "komputer, lalu jalankan Lakri lagi.");
}

bool Startup::activatePreviousInstance()
{
    if (m_instance.activatePrimary())
        return false;
    // The holder may have gone while we asked (it was ending, or was only a
    // "lakri --check" looking at the lock): then this start is the one.
    if (m_instance.becomePrimary())
        return true;
    // The running copy holds the lock but does not answer (stopped, hung): a
    // second copy beside it would ring every bell twice, so this one ends too.
    // Boxes of an instance that is about to end say so in their title.
    qCWarning(lcPlatform) << "another Lakri holds the single-instance lock but does not answer; ending";
    m_services.boxes.setProgramTitle(QStringLiteral("Aplikasi ini akan ditutup!"));
    m_services.boxes.show({BoxIcon::Stop, BoxButtons::Ok, {}, unansweredText()});
    return false;
}

void Startup::exitRoutine(bool force)
{
    Q_UNUSED(force); // files are closed by their owners; nothing else is held open
    m_services.connection.release();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        (*it)->close();
}
