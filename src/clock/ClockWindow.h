#pragma once

#include "shell/Services.h"

#include <QWidget>

// The small frameless clock that stays on the desktop all day (frmMain).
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

private:
    void placeFromSettings();

    Services& m_services;
};
