#include "OptionsFrame.h"

#include "ColouredButton.h"
#include "DesignPlace.h"
#include "OffThread.h"
#include "platform/Logging.h"
#include "platform/StartupEntry.h"
#include "platform/WriteResult.h"
#include "services/AdminPassword.h"
#include "shell/PowerOffTime.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

OptionsFrame::OptionsFrame(Services& services, StartupEntry& startup, std::function<void(bool)> keepOnTop,
                           QWidget* parent)
    : QGroupBox(QStringLiteral("Pengaturan"), parent), m_services(services), m_startup(startup),
      m_keepOnTop(std::move(keepOnTop))
{
    setObjectName(QStringLiteral("FrSetting"));
    setStyleSheet(designFontRule() + QStringLiteral("QCheckBox { background: white; }"
                                                    "QLineEdit { background: white; border: 1px solid #7f9db9; }"));

    m_keepOnTopBox =
        addBox("Check6", QStringLiteral("Tampilkan Lakri selalu diatas"), designPlace(300, 375, 2790, 255));
    m_repeatBox = addBox("Check4", QStringLiteral("Aktifkan pengulangan suara bel"), designPlace(300, 750, 2790, 255));
    m_passwordBox =
        addBox("Check3", QStringLiteral("Aktifkan password administrator"), designPlace(300, 1125, 2565, 255));
    m_powerOffBox = addBox("Check1", QStringLiteral("Shutdown komputer, pada Jam            Menit"),
                           designPlace(300, 1485, 4035, 255));
    const auto timeField = [this](const char* name, const QRect& place) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setAlignment(Qt::AlignCenter);
        field->setGeometry(place);
        return field;
    };
    m_powerOffHour = timeField("Text2", designPlace(2880, 1440, 390, 315));
    m_powerOffMinute = timeField("Text3", designPlace(3780, 1440, 390, 315));
    placeTimeFields();
    m_startupBox =
        addBox("Check5", QStringLiteral("Jalankan Lakri saat windows dimulai"), designPlace(300, 1875, 4710, 255));
    m_savePowerOffButton = colouredButton(this, "Command9", QStringLiteral("&Simpan"), QColor(128, 255, 128),
                                          designPlace(3900, 2400, 1455, 465));

    // toggled: a change of state from code runs the reaction just as a click
    // does, and setting the state a box already has runs nothing.
    connect(m_keepOnTopBox, &QCheckBox::toggled, this, &OptionsFrame::keepOnTopChanged);
    connect(m_repeatBox, &QCheckBox::toggled, this, &OptionsFrame::repeatChanged);
    connect(m_passwordBox, &QCheckBox::toggled, this, &OptionsFrame::passwordChanged);
    connect(m_powerOffBox, &QCheckBox::toggled, this, &OptionsFrame::powerOffChanged);
    connect(m_startupBox, &QCheckBox::toggled, this, &OptionsFrame::startupChanged);
    connect(m_powerOffHour, &QLineEdit::textEdited, this, &OptionsFrame::hourEdited);
    connect(m_savePowerOffButton, &QPushButton::clicked, this, &OptionsFrame::savePowerOff);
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
    const QString caption = m_powerOffBox->text();
    const qsizetype gap = caption.indexOf(QStringLiteral("Jam")) + 3;
    const QFontMetrics metrics(m_powerOffBox->font());
    const QStyle* style = m_powerOffBox->style();
    const int textLeft = m_powerOffBox->x() + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, m_powerOffBox) +
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, m_powerOffBox);
    const int gapLeft = textLeft + metrics.horizontalAdvance(caption.left(gap));
    const int gapRight = textLeft + metrics.horizontalAdvance(caption.left(caption.lastIndexOf(QLatin1Char(' ')) + 1));
    m_powerOffHour->move(gapLeft + (gapRight - gapLeft - m_powerOffHour->width()) / 2, m_powerOffHour->y());
    m_powerOffMinute->move(textLeft + metrics.horizontalAdvance(caption) + 4, m_powerOffMinute->y());
}

void OptionsFrame::load()
{
    // Only the file's own values are written back (the autostart entry is
    // rewritten for the program's present place): a failure here is logged, not shown.
    m_loading = true;
    SettingsStore& settings = m_services.settings;
    if (settings.isOn(SettingsKeys::Repeat))
        m_repeatBox->setChecked(true);
    if (settings.isOn(SettingsKeys::Startup))
        m_startupBox->setChecked(true); // rewrites the entry, so it names the program where it runs now
    // Also takes the clock off the top when something else put it there.
    if (settings.isOn(SettingsKeys::TopMost)) {
        m_keepOnTopBox->setChecked(true);
        if (m_keepOnTop)
            m_keepOnTop(true);
    } else if (m_keepOnTop) {
        m_keepOnTop(false);
    }
    if (settings.powerOffTime()) {
        m_powerOffBox->setChecked(true);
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

void OptionsFrame::showStored(QCheckBox* box, const SettingKey& key)
{
    const QSignalBlocker quiet(box);
    box->setChecked(m_services.settings.isOn(key));
}

void OptionsFrame::showStoredPowerOff()
{
    const std::optional<PowerOffTime> time = m_services.settings.powerOffTime();
    m_powerOffHour->setText(time ? time->hourText() : QString());
    m_powerOffMinute->setText(time ? time->minuteText() : QString());
}

void OptionsFrame::keepOnTopChanged(bool on)
{
    if (!stored(m_services.settings.writeSwitch(SettingsKeys::TopMost, on), m_keepOnTopBox->text())) {
        showStored(m_keepOnTopBox, SettingsKeys::TopMost); // and the clock stays where it is
        return;
    }
    if (m_keepOnTop)
        m_keepOnTop(on);
}

void OptionsFrame::repeatChanged(bool on)
{
    if (!stored(m_services.settings.writeSwitch(SettingsKeys::Repeat, on), m_repeatBox->text()))
        showStored(m_repeatBox, SettingsKeys::Repeat);
}

void OptionsFrame::passwordChanged(bool on)
{
    if (!on) {
        // The stored hash stays; only the switch goes off.
        const WriteResult result = m_services.settings.writeSwitch(SettingsKeys::Pasw, false);
        if (!result) {
            qCWarning(lcOptions).noquote() << result.failure;
            m_services.boxes.notStored(passwordStillOnText(), result.error, QStringLiteral("Administrator"));
            showStored(m_passwordBox, SettingsKeys::Pasw);
        }
        return;
    }
    // Ticked by the gate after the right password: nothing to ask.
    if (m_services.settings.isOn(SettingsKeys::Pasw))
        return;
    const MaskedAnswer answer = m_services.boxes.askMasked(
        {newPasswordPrompt(), QStringLiteral("Administrator"), QString(), QStringLiteral("X"), 15, false});
    if (answer.cancelled) {
        // Cancel leaves the option off, rather than on with an empty password.
        const QSignalBlocker quiet(m_passwordBox);
        m_passwordBox->setChecked(false);
        return;
    }
    // The hash first: until it is stored, nothing has changed.
    AdminPassword password(m_services.registry);
    const QString before = password.storedForm();
    WriteResult result = password.store(answer.text, &runOffThread);
    if (result) {
        result = m_services.settings.writeSwitch(SettingsKeys::Pasw, true);
        if (!result) {
            if (const WriteResult undone = password.restore(before); !undone)
                qCWarning(lcOptions).noquote() << "the old password could not be put back:" << undone.failure;
        }
    }
    if (!result) {
        qCWarning(lcOptions).noquote() << result.failure;
        m_services.boxes.notStored(passwordNotStoredText(), result.error, QStringLiteral("Administrator"));
        showStored(m_passwordBox, SettingsKeys::Pasw);
    }
}

void OptionsFrame::powerOffChanged(bool on)
{
    // Ticking alone stores nothing: the time is saved by "&Simpan".
    if (on)
        return;
    if (!stored(m_services.settings.write(SettingsKeys::ShutD, SettingsSchema::kNever), powerOffName())) {
        const QSignalBlocker quiet(m_powerOffBox);
        m_powerOffBox->setChecked(m_services.settings.powerOffTime().has_value());
    }
}

void OptionsFrame::hourEdited(const QString& text)
{
    if (text.size() == 2)
        m_powerOffMinute->setFocus();
}

void OptionsFrame::savePowerOff()
{
    if (!m_powerOffBox->isChecked())
        return;
    const std::optional<PowerOffTime> time = PowerOffTime::fromFields(m_powerOffHour->text(), m_powerOffMinute->text());
    if (!time) {
        m_services.boxes.information(badTimeText(), QStringLiteral("Attention"));
        m_powerOffHour->setFocus();
        return;
    }
    if (!stored(m_services.settings.write(SettingsKeys::ShutD, time->stored()), powerOffName()))
        showStoredPowerOff();
}

void OptionsFrame::startupChanged(bool on)
{
    // The entry first, then the switch; when the switch cannot be stored the
    // entry goes back to what the switch still says.
    const QString program = QCoreApplication::applicationFilePath();
    WriteResult result = on ? m_startup.add(program) : m_startup.remove();
    if (result) {
        result = m_services.settings.writeSwitch(SettingsKeys::Startup, on);
        if (!result) {
            if (const WriteResult undone = on ? m_startup.remove() : m_startup.add(program); !undone)
                qCWarning(lcOptions).noquote() << "the autostart entry could not be put back:" << undone.failure;
        }
    }
    if (!stored(result, m_startupBox->text()))
        showStored(m_startupBox, SettingsKeys::Startup);
}
