#pragma once

#include <QObject>

// Enter (Return or the keypad's) on a push button that has the keyboard focus
// presses it, as Space does: staff used to other systems expect it. One filter
// on the application serves every button of the program; Enter anywhere else
// (a field that moves on or saves, a box's default button) is left alone.
// Installed once at start.
class EnterPressesButton final : public QObject
{
    Q_OBJECT
public:
    explicit EnterPressesButton(QObject* parent = nullptr);
    ~EnterPressesButton() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
