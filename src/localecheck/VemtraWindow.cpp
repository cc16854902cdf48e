/*
 * Runs the checker's window, where a one-second timer counts the label up and ends the program at
 * ten. load warns about a wrong country and opens the region panel. On first activation, or after
 * a fallback delay, the window either ends the program or hides itself. end runs the callback at
 * most once.
 */
#include "VemtraWindow.h"

#include "LocaleWarning.h"
#include "RegionPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTickMs = 1000;
// Without a window manager nobody may hand out activation; act on our own then.
constexpr int kActivationFallbackMs = 300;
} // namespace

VemtraWindow::VemtraWindow(QString country, LocaleWarning& warning, RegionPanel& panel,
                           std::function<void()> endProgram, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_country(std::move(country)), m_warning(warning), m_panel(panel), m_endProgram(std::move(endProgram))
{
    setObjectName(QStringLiteral("frmVemtra"));
    setWindowTitle(credit());

    auto* install = new QPushButton(QStringLiteral("Instal Aplikasi"), this);
    install->setObjectName(QStringLiteral("cmdInstal"));
    m_counter = new QLabel(QStringLiteral("1"), this);
    m_counter->setObjectName(QStringLiteral("lblCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counter);
    layout->addWidget(install);
    setFixedSize(260, 110);

    connect(install, &QPushButton::clicked, this, &VemtraWindow::end);
    connect(&m_timer, &QTimer::timeout, this, &VemtraWindow::tick);
    m_timer.start(kTickMs);
}

QString VemtraWindow::credit()
{
    return QStringLiteral("Vemtra - Pemeriksa Regional Setting untuk Lakri");
}

void VemtraWindow::load()
{
    if (countryIsRight())
        return;
    m_warning.show(m_country);
    // The warning waits in its own event loop, where the ticks go on, so the program may have
    // ended before it returns.
    if (!m_ended)
        m_panel.open();
}

void VemtraWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    activateWindow();
    // m_activated makes onActivated run only once, whichever comes first: the activation event or
    // this timer.
    QTimer::singleShot(kActivationFallbackMs, this, [this] {
        if (!m_activated)
            onActivated();
    });
}

void VemtraWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_activated)
        onActivated();
}

void VemtraWindow::onActivated()
{
    m_activated = true;
    if (countryIsRight())
        end();
    else
        hide();
}

void VemtraWindow::tick()
{
    // The count is kept only in the label's text, starting at "1", so reaching "10" takes nine
    // ticks, about nine seconds.
    m_counter->setText(QString::number(m_counter->text().toInt() + 1));
    if (m_counter->text() == QLatin1String("10"))
        end();
}

void VemtraWindow::end()
{
    // The button, the counter and activation can all call end, but the callback runs only the
    // first time.
    if (m_ended)
        return;
    m_ended = true;
    m_timer.stop();
    m_endProgram();
}
