#pragma once

class QWidget;

// EWMH window states (_NET_WM_STATE) asked of an X11 window manager.
namespace X11WindowState {
// Adds or removes one or two states ("_NET_WM_STATE_ABOVE"); does nothing off X11.
void change(QWidget* window, bool add, const char* first, const char* second = nullptr);
// Gives a dialog window types (_NET_WM_WINDOW_TYPE) that leave it no minimise
// or maximise action. Most window managers take that from the Motif hints Qt
// already sets; Openbox ignores those for minimising and goes by the type
// alone, so under Openbox the dialog is offered as a toolbar-type window
// first (title bar and close box, nothing to minimise). Before the window is mapped.
void setNoMinimiseType(QWidget* window);
} // namespace X11WindowState
