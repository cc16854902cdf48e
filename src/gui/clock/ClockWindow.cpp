#include "ClockWindow.h"

#include "bell/BellService.h"
#include "ClockPicture.h"
#include "menu/MenuForm.h"
#include "platform/Clock.h"
#include "platform/ErrorText.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "ScreenPlace.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "shell/Skins.h"
#include "widgets/DesignFont.h"
#include "widgets/MessageBoxes.h"
#include "widgets/Twips.h"
#include "widgets/WindowHints.h"
#include "widgets/WindowKeeper.h"
#include "WindowShape.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWindow>

ClockWindow::ClockWindow(Services& services, BellService& bells, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), m_services(services),
      m_twipsPerPixel(Twips::forScreen(screen()).perPixel())
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lakri"));
    setWindowIcon(QIcon(services.folder.picture(ProgramFolder::Picture::ProgramIcon)));
    const Twips twips(m_twipsPerPixel);
    resize(twips.sizeToPixels(kDesignWidth, kDesignHeight));

    // The picture area and what sits on it.
    m_picture = new ClockPicture(m_hands, m_twipsPerPixel,
                                 QSize(WindowShape::pixelsRoundedToEven(kPictureWidth, m_twipsPerPixel),
                                       WindowShape::pixelsRoundedToEven(kPictureHeight, m_twipsPerPixel)),
                                 this);
    m_time = addLabel(QStringLiteral("lblTime"), QStringLiteral("Time"), 480, 420, 345);
    m_day = addLabel(QStringLiteral("lblDay"), QStringLiteral("Day"), 480, 660, 315);
    for (QWidget* grip :
         {static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_day)})
        grip->installEventFilter(this);

    // Load: each step on its own; a failing one leaves the rest to run.
    const QString skin = m_services.settings.value(SettingsKeys::Skins);
    placeFromSettings();
    connect(new ScreenChanges(this), &ScreenChanges::changed, this, &ClockWindow::placeFromSettings);
    // Referring to the menu form loads it: keep-on-top, and the tray when the program ended minimised.
    m_menu = std::make_unique<MenuForm>(m_services, *this);
    m_menu->load();
    showSkin(skin);
    m_menu->markSkin(skin);
    m_picture->move(0, 0);
    cutShape();
    m_day->setText(m_services.locale.longDayName(m_services.clock.now().date().dayOfWeek()));
    fitLabel(m_day);
    connect(&bells, &BellService::secondShown, this, &ClockWindow::showSecond);
    connect(&bells, &BellService::dayLookedUp, this, &ClockWindow::showDay);
    // The bells' read failures are SQLite's; their English text is in the bell log already.
    connect(&bells, &BellService::databaseFailed, this, [this](int number, const QString&) {
        reportLater(MessageBoxes::errorText(number, ErrorText::forSqliteError(number)));
    });
    connect(&bells, &BellService::powerOffFailed, this, &ClockWindow::reportLater);
    // A copy that does not ring says who does, where the user looks for it.
    connect(&bells, &BellService::ringerChanged, this, [this](const QString& note) {
        m_ringerNote = note;
        showNotes();
        m_menu->setBellNote(note);
    });
    // What today rings, on the clock and on the tray icon, without opening the settings window.
    connect(&bells, &BellService::dayChosen, this, [this](const QString& text) {
        m_dayNote = text;
        showNotes();
        m_menu->setDayNote(text);
    });
}

void ClockWindow::showNotes()
{
    QStringList lines;
    for (const QString& note : {m_ringerNote, m_dayNote}) {
        if (!note.isEmpty())
            lines << note;
    }
    setToolTip(lines.join(QLatin1Char('\n')));
}

ClockWindow::~ClockWindow() = default;

QLabel* ClockWindow::addLabel(const QString& name, const QString& caption, double left, double top, double width)
{
    auto* label = new QLabel(caption, m_picture);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(designFont(QStringLiteral("Arial"), 8.25));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    // The label grows to fit its text around the centre of its design box.
    label->setProperty("centreX", (left + width / 2) / m_twipsPerPixel);
    label->move(Twips(m_twipsPerPixel).toPixels(left, top));
    fitLabel(label);
    return label;
}

void ClockWindow::fitLabel(QLabel* label)
{
    label->adjustSize();
    const double centre = label->property("centreX").toDouble();
    label->move(qRound(centre - label->width() / 2.0), label->y());
}

void ClockWindow::placeFromSettings()
{
    // Positions are stored as decimal text in twips; none (or one that is
    // not a number) leaves the design place on that axis.
    const Twips twips(m_twipsPerPixel);
    QPoint place = twips.toPixels(kDesignLeft, kDesignTop);
    if (const auto x = SettingsSchema::number(m_services.settings.value(SettingsKeys::X)))
        place.setX(twips.toPixels(*x));
    if (const auto y = SettingsSchema::number(m_services.settings.value(SettingsKeys::Y)))
        place.setY(twips.toPixels(*y));
    // A place saved on a larger screen or a monitor since removed would leave the clock out of
    // reach: it is shown on the nearest screen instead. The saved place stays as the user left
    // it, so the clock goes back there when that screen is back.
    const QPoint reachable = ScreenPlace::within(QRect(place, size()), ScreenPlace::screenAreas());
    if (reachable != place)
        qCInfo(lcUi) << "clock's saved place" << place << "is off the screens; shown at" << reachable;
    move(reachable);
}

void ClockWindow::showSkin(const QString& skinName)
{
    const QString file = m_services.folder.skinPicture(skinName);
    const QImage picture(file);
    if (picture.isNull())
        qCWarning(lcUi) << "skin picture" << file << "cannot be read; showing the plain face";
    m_picture->setPicture(picture);
}

void ClockWindow::cutShape()
{
    setMask(WindowShape::fromPicture(m_picture->drawnImage(), m_picture->width(), m_picture->height()));
}

void ClockWindow::setKeepOnTop(bool on)
{
    m_services.hints.keepAbove(this, on);
}

void ClockWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Window managers forget the taskbar hint whenever a window is hidden.
    QTimer::singleShot(0, this, [this] { m_services.hints.skipTaskbar(this); });
}

void ClockWindow::showUnlessMinimised()
{
    if (!m_menu->isMinimised())
        show();
}

bool ClockWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && m_services.settings.isOn(SettingsKeys::Minmz))
        hide();
    return QWidget::event(event);
}

bool ClockWindow::eventFilter(QObject* watched, QEvent* event)
{
    const Twips twips(m_twipsPerPixel);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            m_menu->fileMenu()->exec(mouse->globalPosition().toPoint());
        } else if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragGrab = mouse->position() * m_twipsPerPixel;
            m_dragWindow = QPointF(twips.fromPixels(x()), twips.fromPixels(y()));
        }
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The grabbed point moves with the window, so it stays under the pointer.
        m_dragWindow += mouse->position() * m_twipsPerPixel - m_dragGrab;
        move(twips.toPixels(m_dragWindow.x(), m_dragWindow.y()));
        return true;
    }
    case QEvent::MouseButtonRelease:
        // Stored once, where the clock was let go: every write is synced to the disk.
        if (std::exchange(m_dragging, false)) {
            const WriteResult x = m_services.settings.write(SettingsKeys::X, QString::number(m_dragWindow.x()));
            const WriteResult y = x ? m_services.settings.write(SettingsKeys::Y, QString::number(m_dragWindow.y())) : x;
            if (!y)
                qCWarning(lcUi).noquote() << "the clock's place was not stored:" << y.failure;
        }
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void ClockWindow::showSecond(const QDateTime& now, const QString& timeText)
{
    m_menu->showDateTime(now);
    m_time->setText(timeText);
    fitLabel(m_time);
    m_hands.moveTo(now.time());
    m_picture->update();
}

void ClockWindow::showDay(const QString& dayName)
{
    m_day->setText(dayName);
    fitLabel(m_day);
}

void ClockWindow::reportLater(const QString& text)
{
    // Queued, so the beat that failed finishes first; ticks go on under the box,
    // and while one is open further failures are not stacked on it.
    QTimer::singleShot(0, this, [this, text] {
        if (m_errorBoxOpen)
            return;
        QScopedValueRollback<bool> open(m_errorBoxOpen, true);
        m_services.boxes.show({BoxIcon::Exclamation, BoxButtons::Ok, {}, text});
    });
}

void ClockWindow::bringToFront()
{
    // A later start brings the clock back also from the tray.
    if (m_menu->isMinimised())
        m_menu->restoreFromTray();
    // The clock, then whatever dialog is open over it (a minimised one included).
    WindowKeeper::bringBack(this);
}

void ClockWindow::closeEvent(QCloseEvent* event)
{
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
