#pragma once

#include "ClockHands.h"
#include "menu/ClockFace.h"
#include "shell/Services.h"

#include <QPointF>
#include <QWidget>

#include <memory>

class BellService;
class ClockPicture;
class MenuForm;
class QLabel;

// The small frameless clock that stays on the desktop all day (frmMain): the
// skin cut to its outline, time, day and three hands. It shows what the bell
// service says (and its failures, in a box); the service is start-up's. It can be
// dragged (its place is remembered) and pops up the main menu on the right button.
class ClockWindow : public QWidget, public ClockFace
{
    Q_OBJECT
public:
    // Design place and sizes, twips.
    static constexpr double kDesignLeft = 5655;
    static constexpr double kDesignTop = 180;
    static constexpr double kDesignWidth = 1725;
    static constexpr double kDesignHeight = 1320;
    static constexpr double kPictureWidth = 1245;
    static constexpr double kPictureHeight = 1275;

    ClockWindow(Services& services, BellService& bells, QWidget* parent = nullptr);
    ~ClockWindow() override;

    // The skin's picture file; a name outside the three is Aqua.

    // Shows the window, restored and in front of the others (a later start asks for this).
    void bringToFront();
    // Shows the window unless the program runs minimised in the tray.
    void showUnlessMinimised();

    // Replaces the picture at once; the outline stays as cut at start-up.
    void showSkin(const QString& skinName) override;
    // Keeps the clock above other windows, or lets it go back among them.
    void setKeepOnTop(bool on) override;
    void hideFace() override { hide(); }
    void showFace() override { showNormal(); }

    MenuForm& menu() { return *m_menu; }
    const ClockHands& hands() const { return m_hands; }
    ClockPicture& picture() { return *m_picture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The clock stays until "Exit": a close request from the window manager (Alt+F4) is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    // The saved place (or the design's), moved onto a screen when it is off all of them.
    void placeFromSettings();
    QLabel* addLabel(const QString& name, const QString& caption, double left, double top, double width);
    void fitLabel(QLabel* label);
    void cutShape();
    void showSecond(const QDateTime& now, const QString& timeText);
    void showDay(const QString& dayName);
    // A failure of the bells, shown once their beat has finished; never two boxes at once.
    void reportLater(const QString& text);
    // The tooltip: who rings the bells when not this copy, and what today rings.
    void showNotes();

    Services& m_services;
    double m_twipsPerPixel;
    ClockHands m_hands;
    ClockPicture* m_picture = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_day = nullptr;
    std::unique_ptr<MenuForm> m_menu;
    bool m_errorBoxOpen = false;
    QString m_ringerNote;
    QString m_dayNote;

    // Dragging: the window's place (twips) and where in the pressed element it was grabbed.
    bool m_dragging = false;
    QPointF m_dragWindow;
    QPointF m_dragGrab;
};
