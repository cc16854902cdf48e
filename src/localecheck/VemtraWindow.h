#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class LocaleWarning;
class QLabel;
class RegionPanel;

// The checker's small window: a counter that ends the program at "10", and
// the button that ends it at once.
class VemtraWindow : public QDialog
{
    Q_OBJECT
public:
    VemtraWindow(QString country, LocaleWarning& warning, RegionPanel& panel, std::function<void()> endProgram,
                 QWidget* parent = nullptr);

    static QString credit();
    bool countryIsRight() const { return m_country == QLatin1String("Indonesia"); }

    // Warns about a wrong country, then opens the panel unless the program has ended meanwhile.
    void load();
    void onActivated();
    void tick();
    bool hasEnded() const { return m_ended; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void end();

    QString m_country;
    LocaleWarning& m_warning;
    RegionPanel& m_panel;
    std::function<void()> m_endProgram;
    QLabel* m_counter;
    QTimer m_timer;
    bool m_ended = false;
    bool m_activated = false;
};
