#include "TrayIcon.h"

#include <QSystemTrayIcon>

namespace {
constexpr int kBalloonRetryMs = 200;
}

TrayIcon::TrayIcon(const QIcon& icon, QObject* parent) : QObject(parent), m_icon(new QSystemTrayIcon(icon, this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            emit doubleClicked();
        else if (reason == QSystemTrayIcon::Context)
            emit rightPressed();
        // A single click does nothing.
    });
    // A balloon sent before the icon has its place shows up in a screen corner:
    // wait until the notification area has taken the icon.
    m_balloonRetry.setInterval(kBalloonRetryMs);
    connect(&m_balloonRetry, &QTimer::timeout, this, &TrayIcon::showPendingBalloon);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::addToTray(const QString& tip)
{
    m_icon->setToolTip(tip.trimmed());
    m_icon->show();
}

void TrayIcon::setTip(const QString& tip)
{
    m_icon->setToolTip(tip.trimmed());
}

void TrayIcon::removeFromTray()
{
    m_icon->hide();
}

void TrayIcon::clearBalloon()
{
    m_balloonRetry.stop();
    m_balloonPending = false;
    m_balloonText.clear();
    m_balloonTitle.clear();
    if (m_icon->isVisible())
        m_icon->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon); // empty: hides a showing balloon
}

void TrayIcon::showBalloon(const QString& text, const QString& title)
{
    clearBalloon();
    m_balloonText = text;
    m_balloonTitle = title;
    m_balloonPending = true;
    showPendingBalloon();
    if (m_balloonPending)
        m_balloonRetry.start();
}

void TrayIcon::showPendingBalloon()
{
    if (!m_balloonPending || !m_icon->isVisible())
        return;
    // The icon has its place once the notification area has moved it off the
    // origin and it stays put between two looks.
    const QRect place = m_icon->geometry();
    const bool placed = QSystemTrayIcon::isSystemTrayAvailable() && place.isValid() && !place.isEmpty() &&
                        place.topLeft() != QPoint(0, 0) && place == m_lastPlace;
    m_lastPlace = place;
    if (!placed)
        return;
    m_balloonPending = false;
    m_balloonRetry.stop();
    // The balloon shows plain lines; the text's CR LF is a line break there.
    m_icon->showMessage(m_balloonTitle, QString(m_balloonText).remove(QLatin1Char('\r')), QSystemTrayIcon::Information);
}

bool TrayIcon::isShown() const
{
    return m_icon->isVisible();
}

QString TrayIcon::tip() const
{
    return m_icon->toolTip();
}
