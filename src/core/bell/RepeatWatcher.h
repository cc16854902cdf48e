#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class SoundDevice;

// Plays a bell once more when it has ended (Timer3). Armed by the trigger,
// it checks ten times a second and disables itself before the repeat, so a
// bell is heard twice and never more.
class RepeatWatcher : public QObject
{
    Q_OBJECT
public:
    explicit RepeatWatcher(SoundDevice& device, QObject* parent = nullptr);

    // The path of the bell that rang last; a later bell replaces it.
    void setBellPath(const QString& path) { m_bellPath = path; }
    QString bellPath() const { return m_bellPath; }
    void arm() { m_timer.start(); }
    bool isArmed() const { return m_timer.isActive(); }

    // One check: when the device's position has reached its length, disarm and play again.
    void check();

signals:
    // The bell was played once more.
    void repeated(const QString& path);

private:
    SoundDevice& m_device;
    QString m_bellPath;
    QTimer m_timer;
};
