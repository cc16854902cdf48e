#include "OptionsFrame.h"

#include "ColouredButton.h"
#include "DesignPlace.h"
#include "platform/StartupEntry.h"
#include "platform/WriteResult.h"
#include "PowerOffTime.h"
#include "services/AdminPassword.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

Q_LOGGING_CATEGORY(lcOptions, "lakri.settings.options")

namespace {
QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}
} // namespace

OptionsFrame::OptionsFrame(Services& services, StartupEntry& startup, std::function<void(bool)> keepOnTop,
                           QWidget* parent)
    : QGroupBox(QStringLiteral("Pengaturan"), parent), m_services(services), m_startup(startup),
      m_keepOnTop(std::move(keepOnTop))
{
    setObjectName(QStringLiteral("FrSetting"));
    setStyleSheet(designFontRule() + QStringLiteral("QCheckBox { background: white; }"
                                                    "QLineEdit { background: white; border: 1px solid #7f9db9; }"));

    m_check6 = addBox("Check6", QStringLiteral("Tampilkan Lakri selalu diatas"), designPlace(300, 375, 2790, 255));
    m_check4 = addBox("Check4", QStringLiteral("Aktifkan pengulangan suara bel"), designPlace(300, 750, 2790, 255));
    m_check3 = addBox("Check3", QStringLiteral("Aktifkan password administrator"), designPlace(300, 1125, 2565, 255));
    m_check1 = addBox("Check1", QStringLiteral("Shutdown komputer, pada Jam            Menit"),
                      designPlace(300, 1485, 4035, 255));
    const auto timeField = [this](const char* name, const QRect& place) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(Qt::AlignCenter);
        field->setGeometry(place);
        return field;
    };
    m_text2 = timeField("Text2", designPlace(2880, 1440, 390, 315));
    m_text3 = timeField("Text3", designPlace(3780, 1440, 390, 315));
    placeTimeFields();
    m_check5 =
        addBox("Check5", QStringLiteral("Jalankan Lakri saat windows dimulai"), designPlace(300, 1875, 4710, 255));
    m_command9 = colouredButton(this, "Command9", QStringLiteral("&Simpan"), QColor(128, 255, 128),
                                designPlace(3900, 2400, 1455, 465));

    // toggled: a change of state from code runs the reaction just as a click
    // does, and setting the state a box already has runs nothing.
    connect(m_check6, &QCheckBox::toggled, this, &OptionsFrame::keepOnTopChanged);
    connect(m_check4, &QCheckBox::toggled, this, &OptionsFrame::repeatChanged);
    connect(m_check3, &QCheckBox::toggled, this, &OptionsFrame::passwordChanged);
    connect(m_check1, &QCheckBox::toggled, this, &OptionsFrame::powerOffChanged);
    connect(m_check5, &QCheckBox::toggled, this, &OptionsFrame::startupChanged);
    connect(m_text2, &QLineEdit::textEdited, this, &OptionsFrame::hourEdited);
    connect(m_command9, &QPushButton::clicked, this, &OptionsFrame::savePowerOff);
}

QCheckBox* OptionsFrame::addBox(const char* name, const QString& caption, const QRect& place)
{
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    // The stand-in font runs wider than the design's: never cut a caption short.
    box->ensurePolished();
    if (box->sizeHint().width() > place.width())
        box->resize(box->sizeHint().width(), place.height());
    return box;
}

// The time fields stand in Check1's caption: the hour in the blank gap after
// "Jam", the minute after "Menit". Where that falls depends on the font, so
// the places are measured; the design's tops and sizes stay.
void OptionsFrame::placeTimeFields()
{
    const QString caption = m_check1->text();
    const qsizetype gap = caption.indexOf(QStringLiteral("Jam")) + 3;
    const QFontMetrics metrics(m_check1->font());
    const QStyle* style = m_check1->style();
    const int textLeft = m_check1->x() + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_check1) +
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_check1);
    const int gapLeft = textLeft + metrics.horizontalAdvance(caption.left(gap));
    const int gapRight = textLeft + metrics.horizontalAdvance(caption.left(caption.lastIndexOf(QLatin1Char(' ')) + 1));
    m_text2->move(gapLeft + (gapRight - gapLeft - m_text2->width()) / 2, m_text2->y());
    m_text3->move(textLeft + metrics.horizontalAdvance(caption) + 4, m_text3->y());
}

void OptionsFrame::load()
{
    // Only the file's own values are written back (the autostart entry is
    // rewritten for the program's present place): a failure here is logged, not shown.
    m_loading = true;
    SettingsStore& settings = m_services.settings;
    if (isSwitchOn(settings.read(SettingsKeys::Repeat)))
        m_check4->setChecked(true);
    if (isSwitchOn(settings.read(SettingsKeys::Startup)))
        m_check5->setChecked(true); // rewrites the entry, so it names the program where it runs now
    // Also takes the clock off the top when something else put it there.
    if (isSwitchOn(settings.read(SettingsKeys::TopMost))) {
        m_check6->setChecked(true);
        if (m_keepOnTop)
            m_keepOnTop(true);
    } else if (m_keepOnTop) {
        m_keepOnTop(false);
    }
    if (storedPowerOff()) {
        m_check1->setChecked(true);
        showStoredPowerOff();
    }
    m_loading = false;
}

bool OptionsFrame::stored(const WriteResult& result, const QString& what)
{
    if (result)
        return true;
    qCWarning(lcOptions).noquote() << result.failure;
    if (!m_loading)
        m_services.boxes.notStored(notStoredText(what), result.error, QStringLiteral("Pengaturan"));
    return false;
}

void OptionsFrame::showStored(QCheckBox* box, const QString& key)
{
    const QSignalBlocker quiet(box);
    box->setChecked(isSwitchOn(m_services.settings.read(key)));
}

bool OptionsFrame::storedPowerOff() const
{
    const QString powerOff = m_services.settings.read(SettingsKeys::ShutD);
    return !powerOff.isEmpty() && powerOff != QLatin1String("0");
}

void OptionsFrame::showStoredPowerOff()
{
    const QString powerOff = storedPowerOff() ? m_services.settings.read(SettingsKeys::ShutD) : QString();
    m_text2->setText(powerOff.left(2));
    m_text3->setText(powerOff.mid(3, 5));
}

void OptionsFrame::keepOnTopChanged(bool on)
{
    if (!stored(m_services.settings.write(SettingsKeys::TopMost, yesNo(on)), m_check6->text())) {
        showStored(m_check6, SettingsKeys::TopMost); // and the clock stays where it is
        return;
    }
    if (m_keepOnTop)
        m_keepOnTop(on);
}

void OptionsFrame::repeatChanged(bool on)
{
    if (!stored(m_services.settings.write(SettingsKeys::Repeat, yesNo(on)), m_check4->text()))
        showStored(m_check4, SettingsKeys::Repeat);
}

void OptionsFrame::passwordChanged(bool on)
{
    if (!on) {
        // The stored hash stays; only the switch goes off.
        const WriteResult result = m_services.settings.write(SettingsKeys::Pasw, QStringLiteral("N"));
        if (!result) {
            qCWarning(lcOptions).noquote() << result.failure;
            m_services.boxes.notStored(passwordStillOnText(), result.error, QStringLiteral("Administrator"));
            showStored(m_check3, SettingsKeys::Pasw);
        }
        return;
    }
    // Ticked by the gate after the right password: nothing to ask.
    if (isSwitchOn(m_services.settings.read(SettingsKeys::Pasw)))
        return;
    const MaskedAnswer answer = m_services.boxes.askMasked(
        {newPasswordPrompt(), QStringLiteral("Administrator"), QString(), QStringLiteral("X"), 15, false});
    if (answer.cancelled) {
        // Cancel leaves the option off, rather than on with an empty password.
        const QSignalBlocker quiet(m_check3);
        m_check3->setChecked(false);
        return;
    }
    // The hash first: until it is stored, nothing has changed.
    AdminPassword password(m_services.registry);
    const QString before = password.storedForm();
    WriteResult result = password.store(answer.text);
    if (result) {
        result = m_services.settings.write(SettingsKeys::Pasw, QStringLiteral("Y"));
        if (!result) {
            if (const WriteResult undone = password.restore(before); !undone)
                qCWarning(lcOptions).noquote() << "the old password could not be put back:" << undone.failure;
        }
    }
    if (!result) {
        qCWarning(lcOptions).noquote() << result.failure;
        m_services.boxes.notStored(passwordNotStoredText(), result.error, QStringLiteral("Administrator"));
        showStored(m_check3, SettingsKeys::Pasw);
    }
}

void OptionsFrame::powerOffChanged(bool on)
{
    // Ticking alone stores nothing: the time is saved by "&Simpan".
    if (on)
        return;
    if (!stored(m_services.settings.write(SettingsKeys::ShutD, QStringLiteral("0")), powerOffName())) {
        const QSignalBlocker quiet(m_check1);
        m_check1->setChecked(storedPowerOff());
    }
}

void OptionsFrame::hourEdited(const QString& text)
{
    if (text.size() == 2)
        m_text3->setFocus();
}

void OptionsFrame::savePowerOff()
{
    if (!m_check1->isChecked())
        return;
    const std::optional<QString> time = PowerOffTime::fromFields(m_text2->text(), m_text3->text());
    if (!time) {
        m_services.boxes.information(badTimeText(), QStringLiteral("Attention"));
        m_text2->setFocus();
        return;
    }
    if (!stored(m_services.settings.write(SettingsKeys::ShutD, *time), powerOffName()))
        showStoredPowerOff();
}

void OptionsFrame::startupChanged(bool on)
{
    // The entry first, then the switch; when the switch cannot be stored the
    // entry goes back to what the switch still says.
    const QString program = QCoreApplication::applicationFilePath();
    WriteResult result = on ? m_startup.add(program) : m_startup.remove();
    if (result) {
        result = m_services.settings.write(SettingsKeys::Startup, yesNo(on));
        if (!result) {
            if (const WriteResult undone = on ? m_startup.remove() : m_startup.add(program); !undone)
                qCWarning(lcOptions).noquote() << "the autostart entry could not be put back:" << undone.failure;
        }
    }
    if (!stored(result, m_check5->text()))
        showStored(m_check5, SettingsKeys::Startup);
}
