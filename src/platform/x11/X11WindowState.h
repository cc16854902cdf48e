#pragma once

class QWidget;

// EWMH window states (_NET_WM_STATE) asked of an X11 window manager.
namespace X11WindowState {
// Adds or removes one or two states ("_NET_WM_STATE_ABOVE"); does nothing off X11.
void change(QWidget* window, bool add, const char* first, const char* second = nullptr);
} // namespace X11WindowState
