/*
 * Builds the network tab's widgets, fills them from the settings store, and keeps the page
 * addresses, HTTPS note and QR code in step with each edit of port, address, certificate or key.
 * Saving checks the port, the certificate and key pair, the files and the password. It then stores
 * the password hash before all the settings in one write, and puts the old hash back if that write
 * fails. Ticking the switch saves every field; unticking stores only the switch. Code sets the
 * switch through showSwitch, with signals blocked, so it never re-enters switchToggled. m_offered
 * is read once, at construction.
 */
#include "NetworkTab.h"

#include "ColouredButton.h"
#include "DesignPlace.h"
#include "OffThread.h"
#include "PageAddresses.h"
#include "platform/Logging.h"
#include "platform/WriteResult.h"
#include "QrCode.h"
#include "services/StaffPassword.h"
#include "shell/Services.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Jaringan");
constexpr int kQrSide = 112; // pixels: 33 modules and the quiet zone at 2 px or more
} // namespace

NetworkTab::NetworkTab(Services& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_offered(PageAddresses::offered(PageAddresses::machineInterfaces()))
{
    setObjectName(QStringLiteral("TabJaringan"));
    buildControls();
    // load runs before the connections exist, so filling the fields fires no handler per field;
    // load calls showPageAddresses once itself at its end.
    load();

    // toggled fires on clicks and on any setChecked not under a blocker; the tab's own changes go
    // through showSwitch, which blocks it.
    connect(m_switch, &QCheckBox::toggled, this, &NetworkTab::switchToggled);
    connect(m_save, &QPushButton::clicked, this, &NetworkTab::savePressed);
    connect(m_clearPassword, &QPushButton::clicked, this, &NetworkTab::clearPassword);
    // Each keystroke in these fields re-derives the addresses, the HTTPS note and the QR code at
    // once, before anything is saved.
    for (QLineEdit* field : {m_port, m_certificate, m_key})
        connect(field, &QLineEdit::textChanged, this, &NetworkTab::showPageAddresses);
    connect(m_address, &QComboBox::currentIndexChanged, this, &NetworkTab::showPageAddresses);
}

void NetworkTab::buildControls()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 8);
    page->setSpacing(4);

    m_switch = new QCheckBox(QStringLiteral("Kendali lewat jaringan"), this);
    m_switch->setObjectName(QStringLiteral("chkJaringan"));
    page->addWidget(m_switch);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    // The buddy makes the caption's & mnemonic move the focus to its field.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };
    int row = 0;

    m_port = new QLineEdit(this);
    m_port->setObjectName(QStringLiteral("txtPort"));
    // Five characters hold the highest port, 65535; whether the text is a valid port is decided at
    // save by portValue.
    m_port->setMaxLength(5);
    m_port->setFixedWidth(56);
    m_address = new QComboBox(this);
    m_address->setObjectName(QStringLiteral("cboAlamat"));
    auto* portAndAddress = new QHBoxLayout;
    portAndAddress->addWidget(m_port);
    portAndAddress->addSpacing(8);
    portAndAddress->addWidget(label(QStringLiteral("&Alamat"), m_address));
    portAndAddress->addWidget(m_address, 1);
    grid->addWidget(label(QStringLiteral("P&ort"), m_port), row, 0);
    grid->addLayout(portAndAddress, row++, 1);

    const auto passwordField = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QString::fromLatin1(name));
        field->setEchoMode(QLineEdit::Password);
        return field;
    };
    m_password = passwordField("txtPasswordPetugas");
    m_password->setPlaceholderText(QStringLiteral("kosong: tetap yang lama"));
    m_repeat = passwordField("txtUlangPassword");
    grid->addWidget(label(QStringLiteral("Pass&word petugas"), m_password), row, 0);
    grid->addWidget(m_password, row++, 1);
    grid->addWidget(label(QStringLiteral("&Ulangi password"), m_repeat), row, 0);
    grid->addWidget(m_repeat, row++, 1);

    m_passwordState = new QLabel(this);
    m_passwordState->setObjectName(QStringLiteral("lblPasswordPetugas"));
    m_clearPassword = new QPushButton(QStringLiteral("&Hapus password"), this);
    m_clearPassword->setObjectName(QStringLiteral("cmdHapusPassword"));
    auto* state = new QHBoxLayout;
    state->addWidget(m_passwordState, 1);
    state->addWidget(m_clearPassword);
    grid->addLayout(state, row++, 1);

    m_certificate = fileField("txtSertifikat", "cmdSertifikat", QStringLiteral("Pilih sertifikat (PEM)"), this);
    grid->addWidget(label(QStringLiteral("&Sertifikat"), m_certificate), row, 0);
    // fileField puts the field inside a row widget of its own beside its chooser button, so the
    // grid takes that row through parentWidget().
    grid->addWidget(m_certificate->parentWidget(), row++, 1);
    m_key = fileField("txtKunci", "cmdKunci", QStringLiteral("Pilih kunci sertifikat (PEM)"), this);
    grid->addWidget(label(QStringLiteral("&Kunci"), m_key), row, 0);
    grid->addWidget(m_key->parentWidget(), row++, 1);
    m_httpsNote = new QLabel(this);
    m_httpsNote->setObjectName(QStringLiteral("lblHttps"));
    m_httpsNote->setWordWrap(true);
    grid->addWidget(m_httpsNote, row++, 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    auto* addresses = new QVBoxLayout;
    addresses->addWidget(new QLabel(QStringLiteral("Buka halaman dari ponsel:"), this));
    m_pageAddresses = new QLabel(this);
    m_pageAddresses->setObjectName(QStringLiteral("lblAlamatHalaman"));
    m_pageAddresses->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pageAddresses->setWordWrap(true);
    m_pageAddresses->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addresses->addWidget(m_pageAddresses, 1);
    // Only the size of the design place counts here; the layout positions the button, and the
    // fixed size keeps it from stretching.
    m_save = colouredButton(this, "cmdSimpanJaringan", QStringLiteral("Simpa&n"), QColor(128, 255, 128),
                            designPlace(0, 0, 1455, 465));
    m_save->setFixedSize(m_save->size());
    addresses->addWidget(m_save, 0, Qt::AlignLeft);
    bottom->addLayout(addresses, 1);
    m_qr = new QrCodeView(this);
    m_qr->setObjectName(QStringLiteral("qrHalaman"));
    m_qr->setFixedSize(kQrSide, kQrSide);
    bottom->addWidget(m_qr, 0, Qt::AlignRight | Qt::AlignBottom);
    page->addLayout(bottom, 1);
}

// A path field with its chooser button beside it, in a row of their own.
QLineEdit* NetworkTab::fileField(const char* name, const char* buttonName, const QString& title, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* field = new QLineEdit(row);
    field->setObjectName(QString::fromLatin1(name));
    field->setPlaceholderText(QStringLiteral("kosong: tanpa HTTPS"));
    auto* choose = new QPushButton(QStringLiteral("..."), row);
    choose->setObjectName(QString::fromLatin1(buttonName));
    choose->setFixedWidth(28);
    layout->addWidget(field, 1);
    layout->addWidget(choose);
    connect(choose, &QPushButton::clicked, this, [this, field, title] {
        // The chooser opens in the folder of the current path; an empty field passes an empty
        // folder.
        const QString folder = field->text().isEmpty() ? QString() : QFileInfo(field->text()).absolutePath();
        const QString chosen = m_services.boxes.chooseFile(
            {FileRequest::Mode::Open, title, folder, QStringLiteral("PEM (*.pem *.crt *.key);;Semua berkas (*)")});
        // A cancelled choice comes back empty and leaves the field as it was.
        if (!chosen.isEmpty())
            field->setText(chosen);
    });
    return field;
}

void NetworkTab::load()
{
    const SettingsStore& settings = m_services.settings;
    // Through showSwitch, so showing the stored state does not run switchToggled and save again.
    showSwitch(settings.isOn(SettingsKeys::Jaringan));
    m_port->setText(settings.value(SettingsKeys::JaringanPort));
    fillAddresses(settings.value(SettingsKeys::JaringanAlamat));
    m_certificate->setText(settings.value(SettingsKeys::JaringanSertifikat));
    m_key->setText(settings.value(SettingsKeys::JaringanKunci));
    // The password fields are never filled from storage; the state label says whether a password
    // is stored.
    m_password->clear();
    m_repeat->clear();
    showPasswordState();
    showPageAddresses();
}

void NetworkTab::fillAddresses(const QString& stored)
{
    // Blocked so rebuilding the list does not run showPageAddresses for each item added.
    const QSignalBlocker quiet(m_address);
    m_address->clear();
    // The first item carries empty data, which is what an empty stored address means;
    // hasUnsavedInput and save use this data, not the shown text.
    m_address->addItem(allAddressesText(), QString());
    for (const QHostAddress& address : m_offered)
        m_address->addItem(address.toString(), address.toString());
    if (stored.isEmpty()) {
        m_address->setCurrentIndex(0);
        return;
    }
    int at = m_address->findData(stored);
    if (at < 0) {
        // Kept as chosen: the machine may have it again after the next start of its network.
        m_address->addItem(QStringLiteral("%1 (tidak ada saat ini)").arg(stored), stored);
        at = m_address->count() - 1;
    }
    m_address->setCurrentIndex(at);
}

bool NetworkTab::hasUnsavedInput() const
{
    const SettingsStore& settings = m_services.settings;
    // Any text in either password field counts as unsaved, since these fields never hold the
    // stored password. Port, certificate and key are compared trimmed, as save reads them.
    return !m_password->text().isEmpty() || !m_repeat->text().isEmpty() ||
           m_port->text().trimmed() != settings.value(SettingsKeys::JaringanPort) ||
           m_address->currentData().toString() != settings.value(SettingsKeys::JaringanAlamat) ||
           m_certificate->text().trimmed() != settings.value(SettingsKeys::JaringanSertifikat) ||
           m_key->text().trimmed() != settings.value(SettingsKeys::JaringanKunci);
}

void NetworkTab::switchToggled(bool on)
{
    // Ticking checks and stores every field together with the switch; if that is refused or fails,
    // the box is unticked quietly and nothing was written.
    if (on) {
        if (!save(true))
            showSwitch(false);
        return;
    }
    // Unticking stores only the switch; edited fields keep waiting for Simpan.
    const WriteResult result = m_services.settings.writeSwitch(SettingsKeys::Jaringan, false);
    if (!result) {
        notStored(notStoredText(), result);
        // After a failure the box shows what the store actually holds.
        showSwitch(m_services.settings.isOn(SettingsKeys::Jaringan));
    }
}

void NetworkTab::savePressed()
{
    // Simpan keeps the switch as shown, so with it ticked the check that a password exists applies
    // too.
    save(m_switch->isChecked());
}

bool NetworkTab::save(bool on)
{
    // portValue gives the port text to store, or nothing when the text is not a valid port; that
    // returned text is what gets written and put back in the field.
    const std::optional<QString> port = SettingsSchema::portValue(m_port->text().trimmed());
    if (!port) {
        refuse(badPortText(), m_port);
        return false;
    }
    const QString certificate = m_certificate->text().trimmed();
    const QString key = m_key->text().trimmed();
    // Both or neither: a certificate without a key, or a key without a certificate, is refused,
    // with the focus on the empty one.
    if (certificate.isEmpty() != key.isEmpty()) {
        refuse(certificatePairText(), certificate.isEmpty() ? m_certificate : m_key);
        return false;
    }
    // Empty fields pass; a filled one must name a readable regular file, so a folder or a missing
    // path is refused.
    for (QLineEdit* field : {m_certificate, m_key}) {
        const QFileInfo file(field->text().trimmed());
        if (!field->text().trimmed().isEmpty() && !(file.isFile() && file.isReadable())) {
            refuse(unreadableFileText(field->text().trimmed()), field);
            return false;
        }
    }
    const QString typed = m_password->text();
    // The rules run only when either field has text; both empty keeps the stored password. Text in
    // the repeat field alone reaches these checks with an empty password.
    if (!typed.isEmpty() || !m_repeat->text().isEmpty()) {
        if (!StaffPassword::longEnough(typed)) {
            refuse(shortPasswordText(), m_password);
            return false;
        }
        if (typed != m_repeat->text()) {
            refuse(repeatMismatchText(), m_repeat);
            return false;
        }
    }
    StaffPassword staff(m_services.registry);
    // The switch may go on only with a password typed now or one already stored.
    if (on && typed.isEmpty() && !staff.isSet()) {
        refuse(noPasswordText(), m_password);
        return false;
    }

    // The password first: until the settings are stored too, the old one is put back.
    const QString before = staff.storedForm();
    // Only a newly typed password is stored; before holds the stored form as it was, so restore
    // can put it back.
    if (!typed.isEmpty()) {
        // Hashing runs through runOffThread, so the clock goes on ringing while user input waits.
        if (const WriteResult result = staff.store(typed, &runOffThread); !result) {
            notStored(passwordNotStoredText(), result);
            return false;
        }
    }
    // The switch is written with the four fields in this one call, so a refused switch leaves the
    // fields unstored as well.
    const WriteResult result =
        m_services.settings.write({{&SettingsKeys::JaringanPort, *port},
                                   {&SettingsKeys::JaringanAlamat, m_address->currentData().toString()},
                                   {&SettingsKeys::JaringanSertifikat, certificate},
                                   {&SettingsKeys::JaringanKunci, key},
                                   {&SettingsKeys::Jaringan, SettingsSchema::switchText(on)}});
    if (!result) {
        // Only a password stored by this call is rolled back; a failed rollback is only logged.
        if (!typed.isEmpty()) {
            if (const WriteResult undone = staff.restore(before); !undone)
                qCWarning(lcOptions).noquote() << "the old staff password could not be put back:" << undone.failure;
        }
        notStored(notStoredText(), result);
        return false;
    }
    // On success both password fields are emptied, so hasUnsavedInput no longer counts them, and
    // the state label is refreshed.
    m_password->clear();
    m_repeat->clear();
    m_port->setText(*port);
    showPasswordState();
    return true;
}

void NetworkTab::clearPassword()
{
    StaffPassword staff(m_services.registry);
    // Nothing happens without a stored password or without the user's confirmation, whose default
    // answer is No.
    if (!staff.isSet() || !m_services.boxes.confirm(clearPasswordQuestion(), BoxAnswer::No))
        return;
    // The switch off first: the page is never served without a password.
    if (const WriteResult result = m_services.settings.writeSwitch(SettingsKeys::Jaringan, false); !result) {
        notStored(notStoredText(), result);
        return;
    }
    // The box shows off even when clearing the password then fails, because off is already stored.
    showSwitch(false);
    if (const WriteResult result = staff.clear(); !result)
        notStored(passwordNotStoredText(), result);
    showPasswordState();
}

void NetworkTab::showSwitch(bool on)
{
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
}

void NetworkTab::showPasswordState()
{
    const bool set = StaffPassword(m_services.registry).isSet();
    m_passwordState->setText(set ? passwordSetText() : passwordUnsetText());
    // Hapus password is enabled only while a password is stored.
    m_clearPassword->setEnabled(set);
}

void NetworkTab::showPageAddresses()
{
    // HTTPS only when both paths are filled, matching the pair rule save enforces; the files
    // themselves are not checked here.
    const bool https = !m_certificate->text().trimmed().isEmpty() && !m_key->text().trimmed().isEmpty();
    m_httpsNote->setText(https ? QStringLiteral("Dengan sertifikat dan kunci, halaman hanya dibuka lewat HTTPS.")
                               : QStringLiteral("Tanpa sertifikat dan kunci, halaman dibuka lewat HTTP biasa."));
    const std::optional<QString> port = SettingsSchema::portValue(m_port->text().trimmed());
    // With a bad port no addresses are built and the label shows the port error. Otherwise the
    // chosen address's data, empty for all addresses, decides which addresses are listed.
    const QStringList pages =
        port ? PageAddresses::pageAddresses(m_address->currentData().toString(), m_offered, port->toInt(), https)
             : QStringList();
    if (!port)
        m_pageAddresses->setText(badPortText());
    else if (pages.isEmpty())
        m_pageAddresses->setText(QStringLiteral("Komputer ini belum tersambung ke jaringan."));
    else
        m_pageAddresses->setText(pages.join(QLatin1Char('\n')));
    // The QR code takes the first page address; value(0) gives empty text when there is none.
    m_qr->setText(pages.value(0));
}

void NetworkTab::refuse(const QString& text, QWidget* field)
{
    // Used for every check that fails before any write: an information box, then the focus on the
    // field at fault.
    m_services.boxes.information(text);
    field->setFocus();
}

void NetworkTab::notStored(const QString& text, const WriteResult& result)
{
    // The failure detail goes to the log; the user sees the text and the error under the tab's
    // title.
    qCWarning(lcOptions).noquote() << result.failure;
    m_services.boxes.notStored(text, result.error, kTitle);
}
