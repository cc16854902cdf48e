#pragma once

#include <Qt>

// Sends one key event to whatever has the keyboard focus inside this
// program, after the current handler has returned, as if the key had been
// pressed. Nothing reaches other programs.
void sendKeyEvent(Qt::Key key, bool keyDown);
