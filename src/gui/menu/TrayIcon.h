#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

class QSystemTrayIcon;

// The program's icon in the notification area (mSystray): add, remove, show
// and clear its balloon. It reports a double click and a right-button press.
// Without a notification area every call quietly does nothing visible.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(const QIcon& icon, QObject* parent = nullptr);
    ~TrayIcon() override;

    static QString balloonText() { return QStringLiteral("Lakri running as service now,\r\nDouble klik to show"); }

    void addToTray(const QString& tip);
    // Changes the tooltip, shown or not.
    void setTip(const QString& tip);
    void removeFromTray();
    void showBalloon(const QString& text, const QString& title);
    void clearBalloon();

    bool isShown() const;
    QString tip() const;
    // The balloon asked for and not yet cleared (it may still wait for the icon's place).
    QString balloonShown() const { return m_balloonText; }

signals:
    void doubleClicked();
    void rightPressed();

private:
    void showPendingBalloon();

    QSystemTrayIcon* m_icon;
    QString m_balloonText;
    QString m_balloonTitle;
    bool m_balloonPending = false;
    QRect m_lastPlace;
    QTimer m_balloonRetry;
};
