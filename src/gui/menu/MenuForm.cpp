/*
 * Holds the two popup menus of the clock program, the File menu and the tray menu, with the tray
 * icon, and turns their entries into calls on the bell service, the clock face, the settings and
 * the program end. Entries are found again by object name through action(), so the names given to
 * addEntry are the keys later code uses. The minimised state lives in the check mark of MnuMini:
 * minimiseToTray, restoreFromTray and startMinimised set it together with the tray icon and the
 * face, and isMinimised reads it. load applies the stored keep-on-top and minimised switches.
 */
#include "MenuForm.h"

#include "bell/BellService.h"
#include "ClockFace.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "shell/Skins.h"
#include "TrayIcon.h"
#include "Version.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace {
// First line of the tray tip; trayTip appends the day note below it.
const QString kTip = QStringLiteral("Lakri Running");
const QString kBalloonTitle = QStringLiteral("Lakri");
} // namespace

MenuForm::MenuForm(Services& services, ClockFace& clock, BellService& bells)
    : m_services(services), m_clock(clock), m_bells(bells), m_file(new QMenu(QStringLiteral("File"), this)),
      m_tray(new QMenu(QStringLiteral("Mini"), this)),
      m_trayIcon(new TrayIcon(QIcon(services.folder.picture(ProgramFolder::Picture::ProgramIcon)), this))
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowIcon(QIcon(services.folder.picture(ProgramFolder::Picture::ProgramIcon)));
    m_file->setObjectName(QStringLiteral("mnuFile"));
    m_tray->setObjectName(QStringLiteral("mnuKlikKa"));

    // Display only: disabled, and showDateTime rewrites their text.
    addEntry(m_file, QStringLiteral("Date"), QStringLiteral("Date"))->setEnabled(false);
    addEntry(m_file, QStringLiteral("Time"), QStringLiteral("Time"))->setEnabled(false);
    addEntry(m_file, QStringLiteral("buka"), QStringLiteral("Bel 1"), [this] { manualBell(1); });
    addEntry(m_file, QStringLiteral("tutup"), QStringLiteral("Bel 2"), [this] { manualBell(2); });
    // m_openSettings may be unset, in which case the entry does nothing; the File menu passes true
    // and the tray menu false.
    addEntry(m_file, QStringLiteral("Atur"), QStringLiteral("Pengaturan"), [this] {
        if (m_openSettings)
            m_openSettings(true);
    });
    QAction* minimised = addEntry(m_file, QStringLiteral("MnuMini"), QStringLiteral("Minimized"));
    minimised->setCheckable(true);
    // The check mark is the system's to set: a click only asks for the opposite state.
    connect(minimised, &QAction::triggered, this, [this, minimised] {
        // A checkable action has already flipped its mark when triggered arrives, so it is flipped
        // back first and the previous state decides: checked means it was minimised, so restore.
        minimised->setChecked(!minimised->isChecked());
        minimised->isChecked() ? restoreFromTray() : minimiseToTray();
    });
    m_file->addSeparator()->setObjectName(QStringLiteral("Line2"));
    QMenu* skins = m_file->addMenu(QStringLiteral("Tema"));
    skins->setObjectName(QStringLiteral("Skins"));
    // Each skin entry's object name is the skin name itself, which markSkin relies on when it
    // looks the entries up.
    for (const QString& skin : Skins::names())
        addEntry(skins, skin, skin, [this, skin] { chooseSkin(skin); })->setCheckable(true);
    m_file->addSeparator()->setObjectName(QStringLiteral("Line3"));
    addEntry(m_file, QStringLiteral("about"), QStringLiteral("About"), [this] { showAbout(); });
    addEntry(m_file, QStringLiteral("Close"), QStringLiteral("Exit"), [this] { exitProgram(); });

    // Hidden, so from the tray a double-click on the icon is what restores the window.
    addEntry(m_tray, QStringLiteral("minRestore"), QStringLiteral("Restore"), [this] {
        restoreFromTray();
    })->setVisible(false);
    addEntry(m_tray, QStringLiteral("minbuka"), QStringLiteral("Bel 1"), [this] { manualBell(1); });
    addEntry(m_tray, QStringLiteral("mintutup"), QStringLiteral("Bel 2"), [this] { manualBell(2); });
    addEntry(m_tray, QStringLiteral("minAtur"), QStringLiteral("Pengaturan"), [this] {
        if (m_openSettings)
            m_openSettings(false);
    });
    m_tray->addSeparator()->setObjectName(QStringLiteral("Line4"));
    addEntry(m_tray, QStringLiteral("minabout"), QStringLiteral("About"), [this] { showAbout(); });
    addEntry(m_tray, QStringLiteral("minexit"), QStringLiteral("Exit"), [this] { exitProgram(); });

    connect(m_trayIcon, &TrayIcon::doubleClicked, this, &MenuForm::restoreFromTray);
    connect(m_trayIcon, &TrayIcon::rightPressed, this, &MenuForm::trayRightPressed);
    // Whatever ends the program takes the icon along.
    m_services.end.setCleanup(this, [this] {
        m_trayIcon->clearBalloon();
        m_trayIcon->removeFromTray();
    });
}

MenuForm::~MenuForm()
{
    // Replaces the cleanup registered under this with an empty one, so ending the program later
    // does not reach a destroyed form.
    m_services.end.setCleanup(this, {});
}

QAction* MenuForm::addEntry(QMenu* menu, const QString& name, const QString& caption, std::function<void()> command)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(name);
    // Entries built without a command, such as Date, Time and MnuMini, get no connection here.
    if (command)
        connect(entry, &QAction::triggered, this, std::move(command));
    return entry;
}

QAction* MenuForm::action(const QString& name) const
{
    // findChild searches all descendants by object name and gives null when nothing matches; every
    // name used in this form is created in the constructor.
    return findChild<QAction*>(name);
}

QString MenuForm::credit()
{
    return QStringLiteral("Bel sekolah otomatis, dibuat oleh tim Lakri");
}

QString MenuForm::aboutText()
{
    return QStringLiteral(" Lakri Version ") + QLatin1String(LakriVersion::kText) + QStringLiteral(" - ") + credit();
}

void MenuForm::load()
{
    m_clock.setKeepOnTop(m_services.settings.isOn(SettingsKeys::TopMost));
    // When the Minim switch is on the start goes straight to the tray; otherwise only the check
    // mark is cleared.
    if (m_services.settings.isOn(SettingsKeys::Minim))
        startMinimised();
    else
        action(QStringLiteral("MnuMini"))->setChecked(false);
}

void MenuForm::showDateTime(const QDateTime& now)
{
    action(QStringLiteral("Date"))->setText(QStringLiteral("Date: ") + m_services.locale.dateText(now.date()));
    action(QStringLiteral("Time"))->setText(QStringLiteral("Time: ") + m_services.locale.timeText(now.time()));
}

void MenuForm::markSkin(const QString& skinName)
{
    // Checks only the entry whose name equals skinName; a name outside Skins::names leaves every
    // entry unchecked.
    for (const QString& skin : Skins::names())
        action(skin)->setChecked(skin == skinName);
}

void MenuForm::manualBell(int which)
{
    m_bells.ringManualBell(which, ActionSource::menu());
}

void MenuForm::remember(const SettingKey& key, const QString& value)
{
    // What the menu changed acts at once; only the next start would not see it.
    if (const WriteResult result = m_services.settings.write(key, value); !result)
        qCWarning(lcUi).noquote() << key.name() << "not stored:" << result.failure;
}

void MenuForm::chooseSkin(const QString& skinName)
{
    // Stored first, then marked, then shown, so the menu and the settings agree before the face
    // changes.
    remember(SettingsKeys::Skins, skinName);
    markSkin(skinName);
    m_clock.showSkin(skinName); // the outline stays as cut at start-up
}

void MenuForm::minimiseToTray()
{
    // The Minim switch is written on before the icon goes to the tray and the face is hidden, so
    // the next start opens minimised too.
    remember(SettingsKeys::Minim, SettingsSchema::switchText(true));
    action(QStringLiteral("MnuMini"))->setChecked(true);
    m_trayIcon->addToTray(trayTip());
    m_trayIcon->showBalloon(TrayIcon::balloonText(), kBalloonTitle);
    m_clock.hideFace();
}

void MenuForm::restoreFromTray()
{
    // The balloon is cleared before the icon leaves the tray, then the switch is written off and
    // the face shown.
    m_trayIcon->clearBalloon();
    m_trayIcon->removeFromTray();
    remember(SettingsKeys::Minim, SettingsSchema::switchText(false));
    m_clock.showFace();
    action(QStringLiteral("MnuMini"))->setChecked(false);
}

void MenuForm::startMinimised()
{
    // Unlike minimiseToTray, it writes no setting, since Minim was just read as on, and it hides
    // the menu form as well as the face.
    m_trayIcon->addToTray(trayTip());
    m_trayIcon->showBalloon(TrayIcon::balloonText(), kBalloonTitle);
    hide();
    m_clock.hideFace();
    action(QStringLiteral("MnuMini"))->setChecked(true);
}

QString MenuForm::trayTip() const
{
    // With the day note Senin the tip reads "Lakri Running", a line break, then "Senin"; with no
    // note it is kTip alone.
    return m_dayNote.isEmpty() ? kTip : kTip + QLatin1Char('\n') + m_dayNote;
}

void MenuForm::setDayNote(const QString& note)
{
    m_dayNote = note;
    // The tip is set even while the icon is not in the tray; addToTray passes the current tip
    // again when it is added.
    m_trayIcon->setTip(trayTip());
}

void MenuForm::showAbout()
{
    // The bell note, when there is one, follows the about text on a new line joined by \r\n.
    const QString text = m_bellNote.isEmpty() ? aboutText() : aboutText() + QStringLiteral("\r\n") + m_bellNote;
    m_services.boxes.show({BoxIcon::Information, BoxButtons::Ok, {}, text});
}

void MenuForm::exitProgram()
{
    m_services.end.endNow();
}

void MenuForm::trayRightPressed()
{
    // Any balloon is cleared before the tray menu pops up at the cursor.
    m_trayIcon->clearBalloon();
    m_tray->popup(QCursor::pos());
}

bool MenuForm::isMinimised() const
{
    // True only as far as minimiseToTray, startMinimised and restoreFromTray have set the mark.
    return action(QStringLiteral("MnuMini"))->isChecked();
}
