#include "WindowHints.h"

#include <QWidget>
#include <QWindow>

#ifdef LAKRI_HAVE_X11
#include "x11/X11WindowState.h"
#endif

namespace {
// Asks the window manager to add or remove window states; only X11 has a say here.
void changeState([[maybe_unused]] QWidget* window, [[maybe_unused]] bool add, [[maybe_unused]] const char* first,
                 [[maybe_unused]] const char* second = nullptr)
{
#ifdef LAKRI_HAVE_X11
    X11WindowState::change(window, add, first, second);
#endif
}
} // namespace

void DesktopWindowHints::skipTaskbar(QWidget* window)
{
    changeState(window, true, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
}

void DesktopWindowHints::keepAbove(QWidget* window, bool on)
{
    // Before the window exists the widget's flag serves; afterwards QWindow's,
    // since QWidget::setWindowFlag would hide and re-show the window.
    if (QWindow* handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    changeState(window, on, "_NET_WM_STATE_ABOVE");
}

void DesktopWindowHints::noMinimise([[maybe_unused]] QWidget* dialog)
{
    // Qt's Motif hints already leave out minimise and maximise for a dialog
    // without those buttons; the window type is what is left to set.
#ifdef LAKRI_HAVE_X11
    X11WindowState::setNoMinimiseType(dialog);
#endif
}
