#pragma once

#include "SettingsWindow.h"
#include "shell/Services.h"

#include <QPointer>

#include <functional>

class QWidget;

// Opens the settings window: modal from the clock's menu, without waiting
// from the tray's. While one is open, asking again brings it back: shown,
// restored and in front, with any box it waits for.
class SettingsOpener
{
public:
    SettingsOpener(Services& services, QWidget* owner) : m_services(services), m_owner(owner) {}

    // Wired to the clock window: keep-on-top acts on it the moment the option changes.
    void setKeepOnTop(std::function<void(bool on)> keepOnTop) { m_keepOnTop = std::move(keepOnTop); }

    void open(bool modal);
    SettingsWindow* openWindow() const { return m_open; }

private:
    Services& m_services;
    QWidget* m_owner;
    QPointer<SettingsWindow> m_open;
    std::function<void(bool on)> m_keepOnTop;
};
