/*
 * Installs an application-wide event filter that watches show and state-change events of top-level
 * program windows. A dialog gets the no-minimise hint each time it is shown. A window found
 * minimised is brought back on the next event-loop turn through bringBack, which restores and
 * raises it and the other open dialogs. centreOnScreen places a window in its screen's free area.
 */
#include "WindowKeeper.h"

#include "platform/Logging.h"
#include "widgets/WindowHints.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {
bool isProgramWindow(const QWidget* widget)
{
    // Menus, tooltips and the desktop widget are transient or not program windows, so they are
    // never hinted or restored.
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

void restore(QWidget* window)
{
    // A window unmapped behind Qt's back still counts as visible to Qt: hide it
    // first so that showing maps it again. Never a dialog: hiding one that
    // waits for its answer would end it.
    if (!qobject_cast<QDialog*>(window) && window->isVisible() && !window->isMinimized() && window->windowHandle() &&
        !window->windowHandle()->isExposed())
        window->hide();
    // showNormal undoes the minimised state, and raise and activate then bring the window to the
    // front with input.
    window->showNormal();
    window->raise();
    window->activateWindow();
}
} // namespace

WindowKeeper::WindowKeeper(WindowHints& hints, QObject* parent) : QObject(parent), m_hints(hints)
{
    qApp->installEventFilter(this);
}

WindowKeeper::~WindowKeeper()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void WindowKeeper::bringBack(QWidget* window)
{
    restore(window);
    // The modal dialog is found before the loop so the loop skips it; it is restored last, so it
    // ends on top holding the input.
    QWidget* modal = QApplication::activeModalWidget();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        if (other != window && other != modal && other->isVisible() && qobject_cast<QDialog*>(other))
            restore(other);
    }
    if (modal && modal != window)
        restore(modal);
}

bool WindowKeeper::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter always returns false, so every event still reaches its widget unchanged.
    if ((type != QEvent::Show && type != QEvent::WindowStateChange) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!isProgramWindow(widget))
        return false;
    if (type == QEvent::Show) {
        if (qobject_cast<QDialog*>(widget))
            m_hints.noMinimise(widget);
    } else if (widget->isMinimized()) {
        qCWarning(lcUi) << "window" << widget->objectName() << "was minimised by the window manager; showing it again";
        // After the window manager has finished with it.
        QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] {
            if (window && window->isVisible() && window->isMinimized())
                bringBack(window);
        });
    }
    return false;
}

void centreOnScreen(QWidget* window)
{
    // Without any screen at all, the window stays where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(), window->size());
    // For a 1920x1040 free area and a 320x120 window, the centres are (959, 519) and (159, 59), so
    // the top-left lands at (800, 460).
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}
