#pragma once

#include <QObject>

class QWidget;
class WindowHints;

// Keeps every window of the program within reach on a real desktop. None of
// them has a taskbar entry to come back from, and a modal dialog left hidden
// would block the clock: so the dialogs are told to offer no minimise, and a
// window that a window manager minimises anyway is shown again at once.
// Installed once on the application.
class WindowKeeper final : public QObject
{
    Q_OBJECT
public:
    explicit WindowKeeper(WindowHints& hints, QObject* parent = nullptr);
    ~WindowKeeper() override;

    // Shows, restores and raises the window, then every other open dialog of
    // the program, the one that holds the input (the modal one) last.
    static void bringBack(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowHints& m_hints;
};

// Places a window in the middle of its screen's free area (message boxes, prompts, the settings window).
void centreOnScreen(QWidget* window);
