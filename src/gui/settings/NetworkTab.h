#pragma once

#include <QHostAddress>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QrCodeView;
struct Services;
struct WriteResult;

// The tab "Jaringan": the web page on the school's network. The switch is
// saved the moment it changes, as the options are; the fields wait for
// "&Simpan" (ticking the switch saves them too). Only settings and the staff
// password's hash are written: the page's server follows the settings file
// by itself. The switch never goes on without a staff password.
class NetworkTab : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkTab(Services& services, QWidget* parent = nullptr);

    // The fields from what is stored; the password fields empty.
    void load();
    // Something typed here that "&Simpan" has not stored yet.
    bool hasUnsavedInput() const;

    static QString noPasswordText()
    {
        return QStringLiteral("Kendali lewat jaringan belum dapat dinyalakan: belum ada password petugas. "
                              "Isi password petugas (minimal 8 karakter) dan ulangi di bawahnya, lalu nyalakan lagi.");
    }
    static QString shortPasswordText() { return QStringLiteral("Password petugas minimal 8 karakter."); }
    static QString repeatMismatchText()
    {
        return QStringLiteral("Ulangan password petugas tidak sama. Ketik lagi keduanya.");
    }
    static QString badPortText() { return QStringLiteral("Port harus berupa angka 1 sampai 65535."); }
    static QString certificatePairText()
    {
        return QStringLiteral("Pilih sertifikat dan kuncinya sekaligus, atau kosongkan keduanya.");
    }
    static QString unreadableFileText(const QString& path)
    {
        return QStringLiteral("Berkas \"%1\" tidak ada atau tidak dapat dibaca.").arg(path);
    }
    static QString notStoredText()
    {
        return QStringLiteral("Pengaturan jaringan tidak tersimpan. Pengaturan ini tetap seperti sebelumnya.");
    }
    static QString passwordNotStoredText()
    {
        return QStringLiteral("Password petugas tidak tersimpan. Password yang lama tetap berlaku.");
    }
    static QString clearPasswordQuestion()
    {
        return QStringLiteral("Hapus password petugas? Kendali lewat jaringan ikut dimatikan.");
    }
    static QString passwordSetText() { return QStringLiteral("Password tersimpan."); }
    static QString passwordUnsetText() { return QStringLiteral("Belum ada password."); }
    static QString allAddressesText() { return QStringLiteral("Semua alamat"); }

    QCheckBox* switchBox() const { return m_switch; }
    QLineEdit* portField() const { return m_port; }
    QComboBox* addressChoice() const { return m_address; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }
    QLabel* passwordState() const { return m_passwordState; }
    QPushButton* clearPasswordButton() const { return m_clearPassword; }
    QLineEdit* certificateField() const { return m_certificate; }
    QLineEdit* keyField() const { return m_key; }
    QLabel* pageAddressesLabel() const { return m_pageAddresses; }
    QrCodeView* qrCode() const { return m_qr; }
    QPushButton* saveButton() const { return m_save; }

private:
    void buildControls();
    void fillAddresses(const QString& stored);
    QLineEdit* fileField(const char* name, const char* buttonName, const QString& title, QWidget* parent);
    void switchToggled(bool on);
    void savePressed();
    // Checks the fields and stores them with the switch at on; false (and
    // told) when something is not right or not stored: then nothing changed.
    bool save(bool on);
    void clearPassword();
    void showSwitch(bool on);
    void showPasswordState();
    void showPageAddresses();
    // Tells the user and puts the focus on field.
    void refuse(const QString& text, QWidget* field);
    void notStored(const QString& text, const WriteResult& result);

    Services& m_services;
    QList<QHostAddress> m_offered;
    QCheckBox* m_switch = nullptr;
    QLineEdit* m_port = nullptr;
    QComboBox* m_address = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_passwordState = nullptr;
    QPushButton* m_clearPassword = nullptr;
    QLineEdit* m_certificate = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_httpsNote = nullptr;
    QLabel* m_pageAddresses = nullptr;
    QrCodeView* m_qr = nullptr;
    QPushButton* m_save = nullptr;
};
