#pragma once

class QWidget;

// Desktop hints for a top-level window that the window manager enforces:
// keep it out of the taskbar and pager, keep it above other windows.
class WindowHints
{
public:
    virtual ~WindowHints() = default;
    // Applied again whenever the window is shown: window managers forget it on hiding.
    virtual void skipTaskbar(QWidget* window) = 0;
    // Without moving, resizing or activating the window.
    virtual void keepAbove(QWidget* window, bool on) = 0;
    // A dialog of the clock offers no minimise or maximise, whatever the window
    // manager: a minimised dialog would take the clock with it and leave nothing
    // on the taskbar to bring them back. Before the window is mapped.
    virtual void noMinimise(QWidget* dialog) = 0;
};

// X11 (EWMH) when running on xcb; elsewhere Qt's own flags.
class DesktopWindowHints final : public WindowHints
{
public:
    void skipTaskbar(QWidget* window) override;
    void keepAbove(QWidget* window, bool on) override;
    void noMinimise(QWidget* dialog) override;
};
