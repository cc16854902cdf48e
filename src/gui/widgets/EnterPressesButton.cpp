#include "EnterPressesButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

EnterPressesButton::EnterPressesButton(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

EnterPressesButton::~EnterPressesButton()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Shift+Enter and the like keep whatever meaning they have.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    // The key reaches the focused widget first and its parents after: only the first counts.
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
        return false;
    // A held key presses once.
    if (!key->isAutoRepeat())
        button->click();
    return true;
}
