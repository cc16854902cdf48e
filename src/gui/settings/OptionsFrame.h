#pragma once

#include <QGroupBox>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class SettingKey;
class StartupEntry;
struct Services;
struct WriteResult;

// Frame "Pengaturan" (FrSetting): the five options. Each is saved the moment
// its box changes, whether the user or load() changed it; the power-off time
// waits for "&Simpan". A change that cannot be saved is told to the user and
// the control goes back to what is stored.
class OptionsFrame : public QGroupBox
{
    Q_OBJECT
public:
    // keepOnTop switches the clock window above other windows (or back).
    OptionsFrame(Services& services, StartupEntry& startup, std::function<void(bool)> keepOnTop,
                 QWidget* parent = nullptr);

    // Ticks the boxes from the stored settings (which runs their reactions)
    // and applies keep-on-top to the clock.
    void load();

    static QString newPasswordPrompt() { return QStringLiteral("Masukkan password yang baru, max 15 karakter..."); }
    static QString badTimeText() { return QStringLiteral("Format jam ShutDown belum dilengkapi !"); }
    static QString notStoredText(const QString& option)
    {
        return QStringLiteral("Perubahan \"%1\" tidak dapat disimpan. Pengaturan ini tetap seperti sebelumnya.")
            .arg(option);
    }
    static QString passwordNotStoredText()
    {
        return QStringLiteral("Password administrator tidak tersimpan. Password yang lama tetap berlaku.");
    }
    static QString passwordStillOnText()
    {
        return QStringLiteral("Password administrator tidak dapat dimatikan karena perubahan ini tidak tersimpan. "
                              "Password yang lama tetap berlaku.");
    }
    static QString powerOffName() { return QStringLiteral("Shutdown komputer"); }

    QCheckBox* keepOnTopBox() const { return m_keepOnTopBox; }          // keep on top
    QCheckBox* repeatBox() const { return m_repeatBox; }                // bell repeat
    QCheckBox* passwordBox() const { return m_passwordBox; }            // administrator password
    QCheckBox* powerOffBox() const { return m_powerOffBox; }            // power-off
    QLineEdit* powerOffHourField() const { return m_powerOffHour; }     // power-off hour
    QLineEdit* powerOffMinuteField() const { return m_powerOffMinute; } // power-off minute
    QCheckBox* startupBox() const { return m_startupBox; }              // start with the desktop
    QPushButton* savePowerOffButton() const { return m_savePowerOffButton; }

private:
    QCheckBox* addBox(const char* name, const QString& caption, const QRect& place);
    void placeTimeFields();
    void keepOnTopChanged(bool on);
    void repeatChanged(bool on);
    void passwordChanged(bool on);
    void powerOffChanged(bool on);
    void hourEdited(const QString& text);
    void savePowerOff();
    void startupChanged(bool on);
    // True when result says stored; otherwise warns, tells the user (not while loading) and returns false.
    bool stored(const WriteResult& result, const QString& what);
    // Puts box back to the stored switch, without running its reaction.
    void showStored(QCheckBox* box, const SettingKey& key);
    void showStoredPowerOff();

    Services& m_services;
    StartupEntry& m_startup;
    std::function<void(bool)> m_keepOnTop;
    QCheckBox* m_keepOnTopBox;
    QCheckBox* m_repeatBox;
    QCheckBox* m_passwordBox;
    QCheckBox* m_powerOffBox;
    QLineEdit* m_powerOffHour;
    QLineEdit* m_powerOffMinute;
    QCheckBox* m_startupBox;
    QPushButton* m_savePowerOffButton;
    bool m_loading = false;
};
