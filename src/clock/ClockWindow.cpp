#include "ClockWindow.h"

#include "platform/Clock.h"
#include "platform/LocaleInfo.h"
#include "shell/MessageBoxes.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "shell/Twips.h"
#include "store/DatabaseError.h"
#include "store/TimeText.h"

#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QScopedValueRollback>
#include <QWindow>

ClockWindow::ClockWindow(Services& services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_services(services)
    , m_ticker(services.clock)
    , m_watcher(services.sound)
    , m_trigger(services, m_watcher)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lakri"));
    const Twips twips = Twips::forScreen(screen());
    resize(twips.sizeToPixels(kDesignWidth, kDesignHeight));
    move(twips.toPixels(kDesignLeft, kDesignTop));
    placeFromSettings();

    m_time = addLabel(QStringLiteral("lblTime"), QStringLiteral("Time"), 480, 420);
    m_day = addLabel(QStringLiteral("lblDay"), QStringLiteral("Day"), 480, 660);
    m_ticker.setObjectName(QStringLiteral("Timer1"));

    m_day->setText(m_services.locale.longDayName(m_services.clock.now().date().dayOfWeek()));
    clockTick();
    connect(&m_ticker, &SecondTicker::tick, this, &ClockWindow::clockTick);
    m_ticker.start();
}

QLabel* ClockWindow::addLabel(const QString& name, const QString& caption, double left, double top)
{
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    label->adjustSize();
    label->move(Twips::forScreen(screen()).toPixels(left, top));
    return label;
}

void ClockWindow::placeFromSettings()
{
    // Positions are stored as decimal text in twips; a value that is not a
    // number leaves the window where it is. QLocale::c(): the store always
    // uses a decimal point, whatever the user's locale.
    const Twips twips = Twips::forScreen(screen());
    bool ok = false;
    const double x = QLocale::c().toDouble(m_services.settings.read(SettingsKeys::X), &ok);
    if (ok)
        move(twips.toPixels(x), y());
    const double y = QLocale::c().toDouble(m_services.settings.read(SettingsKeys::Y), &ok);
    if (ok)
        move(pos().x(), twips.toPixels(y));
}

void ClockWindow::clockTick()
{
    const QDateTime now = m_services.clock.now();
    m_time->setText(TimeText::from(now.time()));
    m_time->adjustSize();
    for (const QDateTime& second : m_catchUp.secondsUpTo(now)) {
        if (!runTrigger(second))
            return;
    }
}

bool ClockWindow::runTrigger(const QDateTime& second)
{
    m_day->setText(m_services.locale.longDayName(second.date().dayOfWeek()));
    m_day->adjustSize();
    const QString timeText = TimeText::from(second.time());
    try {
        m_trigger.ring(m_day->text(), timeText);
    } catch (const DatabaseError& error) {
        // Ticks go on under the box; while one is open, later failures are not stacked on it.
        if (!m_errorBoxOpen) {
            QScopedValueRollback<bool> open(m_errorBoxOpen, true);
            m_services.boxes.errorBox(error.number(), error.description());
        }
        return true;
    }
    return !m_trigger.powerOffIfDue(timeText);
}

void ClockWindow::bringToFront()
{
    // A window unmapped behind Qt's back still counts as visible to Qt; hide it
    // first so that showing maps it again.
    if (isVisible() && windowHandle() && !windowHandle()->isExposed())
        hide();
    showNormal();
    raise();
    activateWindow();
}
