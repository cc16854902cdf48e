#pragma once

#include "bell/BellTrigger.h"
#include "bell/RepeatWatcher.h"
#include "bell/SecondCatchUp.h"
#include "bell/SecondTicker.h"
#include "shell/Services.h"

#include <QWidget>

class QLabel;

// The small frameless clock that stays on the desktop all day (frmMain). It
// hosts the heartbeat: every new second shown runs the bell trigger.
class ClockWindow : public QWidget
{
    Q_OBJECT
public:
    // Design place and size, twips.
    static constexpr double kDesignLeft = 5655;
    static constexpr double kDesignTop = 180;
    static constexpr double kDesignWidth = 1725;
    static constexpr double kDesignHeight = 1320;

    explicit ClockWindow(Services& services, QWidget* parent = nullptr);

    // Shows the window, restored and in front of the others.
    void bringToFront();

    // One clock tick (Timer1): time text, the trigger for every new second, hands.
    void clockTick();

    SecondTicker& ticker() { return m_ticker; }
    RepeatWatcher& repeatWatcher() { return m_watcher; }

private:
    void placeFromSettings();
    QLabel* addLabel(const QString& name, const QString& caption, double left, double top);
    // The trigger for one second; false when it has ended the program.
    bool runTrigger(const QDateTime& second);

    Services& m_services;
    QLabel* m_time = nullptr;
    QLabel* m_day = nullptr;
    SecondTicker m_ticker;
    SecondCatchUp m_catchUp;
    RepeatWatcher m_watcher;
    BellTrigger m_trigger;
    bool m_errorBoxOpen = false;
};
