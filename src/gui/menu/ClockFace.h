#pragma once

#include <QString>

// What the menu may do to the clock window, without knowing the window.
class ClockFace
{
public:
    virtual ~ClockFace() = default;
    virtual void setKeepOnTop(bool on) = 0;
    // Replaces the picture at once; the outline stays as cut at start-up.
    virtual void showSkin(const QString& skinName) = 0;
    virtual void hideFace() = 0;
    virtual void showFace() = 0;
};
