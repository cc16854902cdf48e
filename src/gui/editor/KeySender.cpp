#include "KeySender.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void sendKeyEvent(Qt::Key key, bool keyDown)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    // Posted, not sent: the key arrives after the key that asked for it has been handled.
    QCoreApplication::postEvent(target,
                                new QKeyEvent(keyDown ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier));
}
