/*
 * Tests the network tab, which turns serving on and off with a switch, keeps a staff password,
 * checks the port, address and certificate pair before saving, and shows the page address with a
 * QR code. Each fixture builds a temporary folder, a TestProgram, a StaffPassword over the
 * program's registry and the tab, in that order, since each later member uses earlier ones. Boxes
 * are recorded by program.boxes and read back as texts through told(), and settings are read back
 * as stored text. A separate plain test checks which interface addresses PageAddresses offers and
 * the page URLs it builds from them.
 */
#include "settings/NetworkTab.h"
#include "platform/RegistryStore.h"
#include "services/AdminPassword.h"
#include "services/StaffPassword.h"
#include "settings/PageAddresses.h"
#include "settings/QrCode.h"
#include "settings/SettingsWindow.h"
#include "shell/SettingsKeys.h"
#include "support/DiskFaults.h"
#include "support/Eventually.h"
#include "support/TestProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// At fifteen characters this is above the eight-character minimum. It is used as both typed and
// repeated text wherever a valid password is needed.
const QString kPassword = QStringLiteral("Piket-Pagi 2026");

class NetworkTabTest : public ::testing::Test
{
protected:
    // EXPECT_NE is used instead of an assertion because a fatal assertion cannot stand in a
    // function that returns a value. A missing child is reported and null is returned.
    template <typename T> T* child(const char* name) const
    {
        T* found = tab->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox* switchBox() const { return child<QCheckBox>("chkJaringan"); }
    QLineEdit* field(const char* name) const { return child<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    // Fills both the password and its repeat. The tab compares the two when the switch is turned
    // on or the save button is clicked.
    void typePassword(const QString& password, const QString& repeat)
    {
        field("txtPasswordPetugas")->setText(password);
        field("txtUlangPassword")->setText(repeat);
    }
    // The raw text of a key in the settings file. Before anything is stored, the tests expect an
    // empty string here.
    QString stored(const SettingKey& key) const { return program.settings.storedText(key); }
    QByteArray fileBytes(const QString& path) const
    {
        QFile file(path);
        // A file that cannot be opened gives empty bytes, so the comparisons still run.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The texts of the boxes shown so far.
    QStringList told() const
    {
        QStringList texts;
        for (const BoxRequest& box : program.boxes.shown())
            texts.append(box.text);
        return texts;
    }
    // A readable file in the test's folder.
    QString pemFile(const char* name)
    {
        // The contents only need to make a readable file. Nothing here checks that it is a real
        // certificate or key.
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("-----BEGIN TEST-----\n-----END TEST-----\n");
        return path;
    }

    QTemporaryDir dir;
    TestProgram program;
    // Built over program.registry, so it reads and checks the same stored password the tab writes.
    StaffPassword staff{program.registry};
    // Made in its member initializer after program and staff, over the program's services. It is
    // not shown unless a test shows it.
    std::unique_ptr<NetworkTab> tab = std::make_unique<NetworkTab>(program.services);
};

TEST_F(NetworkTabTest, TheSwitchStaysOffWithoutAStoredOrTypedPasswordAndSaysWhy)
{
    // With no password stored or typed, the switch cannot be turned on. Nothing is stored under
    // Jaringan and one information box says why.
    EXPECT_FALSE(switchBox()->isChecked());
    EXPECT_EQ(child<QLabel>("lblPasswordPetugas")->text(), NetworkTab::passwordUnsetText());
    EXPECT_FALSE(button("cmdHapusPassword")->isEnabled());

    switchBox()->click();
    EXPECT_FALSE(switchBox()->isChecked());
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "");
    ASSERT_EQ(told(), QStringList{NetworkTab::noPasswordText()});
    EXPECT_EQ(program.boxes.shown().last().icon, BoxIcon::Information);

    // Typed (and repeated) with the switch: stored as it goes on.
    typePassword(kPassword, kPassword);
    // With a typed and repeated password, turning the switch on stores "Y" and a form that matches
    // the password. The label says a password is set, and the field is emptied.
    switchBox()->click();
    EXPECT_TRUE(switchBox()->isChecked());
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "Y");
    EXPECT_TRUE(staff.matches(kPassword));
    EXPECT_EQ(child<QLabel>("lblPasswordPetugas")->text(), NetworkTab::passwordSetText());
    EXPECT_TRUE(field("txtPasswordPetugas")->text().isEmpty()) << "no typed password left in the window";

    // Off is stored at once; on again needs nothing typed now that one is stored.
    switchBox()->click();
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "N");
    switchBox()->click();
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "Y");
    // The only box so far is the first refusal, so these toggles asked nothing.
    EXPECT_EQ(told().size(), 1);

    // Removing the password takes the switch off first: never served without one.
    program.boxes.answers = {BoxAnswer::Yes};
    // Yes to the question, whose default is No, clears the password, unchecks the switch, stores
    // "N" and disables the remove button.
    button("cmdHapusPassword")->click();
    EXPECT_EQ(told().last(), NetworkTab::clearPasswordQuestion());
    EXPECT_EQ(program.boxes.shown().last().defaultAnswer, BoxAnswer::No);
    EXPECT_FALSE(staff.isSet());
    EXPECT_FALSE(switchBox()->isChecked());
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "N");
    EXPECT_FALSE(button("cmdHapusPassword")->isEnabled());
}

// What is typed in the two password fields, and what becomes of it.
TEST_F(NetworkTabTest, APasswordIsStoredOnlyWhenLongEnoughAndRepeatedAndOnlyAsItsHash)
{
    // Eight characters is the shortest length accepted: "1234567" is refused and "12345678" is
    // stored. An empty password with a long repeat gets the length text, not the mismatch text.
    // The repeat is compared with case, as "Kepala Sekolah" against "Kepala sekolah" shows.
    const struct
    {
        const char* typed;
        const char* repeat;
        const char* refusal; // nullptr: stored
    } cases[] = {
        {"1234567", "1234567", "Password petugas minimal 8 karakter."},
        {"", "12345678", "Password petugas minimal 8 karakter."},
        {"12345678", "12345679", "Ulangan password petugas tidak sama. Ketik lagi keduanya."},
        {"12345678", "", "Ulangan password petugas tidak sama. Ketik lagi keduanya."},
        {"Kepala Sekolah", "Kepala sekolah", "Ulangan password petugas tidak sama. Ketik lagi keduanya."},
        {"12345678", "12345678", nullptr},
        {"Piket-Pagi 2026", "Piket-Pagi 2026", nullptr},
    };
    for (const auto& c : cases) {
        const QString before = staff.storedForm();
        const qsizetype boxes = told().size();
        typePassword(QString::fromUtf8(c.typed), QString::fromUtf8(c.repeat));
        button("cmdSimpanJaringan")->click();
        // A refusal adds exactly one box, leaves the stored form unchanged and keeps what was
        // typed so it can be corrected.
        if (c.refusal) {
            ASSERT_EQ(told().size(), boxes + 1) << c.typed;
            EXPECT_EQ(told().last(), QString::fromUtf8(c.refusal)) << c.typed;
            EXPECT_EQ(staff.storedForm(), before) << c.typed;
            EXPECT_EQ(field("txtPasswordPetugas")->text(), QString::fromUtf8(c.typed)) << "kept to be corrected";
            continue;
        }
        EXPECT_EQ(told().size(), boxes) << c.typed;
        EXPECT_TRUE(staff.matches(QString::fromUtf8(c.typed))) << c.typed;
        // Neither file holds the password as typed.
        for (const QString& path :
             {program.settings.filePath(),
              static_cast<JsonRegistryStore&>(program.registry).fileOf(RegistryRoot::CurrentUser)})
            EXPECT_FALSE(fileBytes(path).contains(c.typed)) << path.toStdString();
    }

    // Blank keeps the stored one, also when other fields change.
    const QString kept = staff.storedForm();
    typePassword(QString(), QString());
    field("txtPort")->setText(QStringLiteral("9000"));
    button("cmdSimpanJaringan")->click();
    EXPECT_EQ(stored(SettingsKeys::JaringanPort), "9000");
    EXPECT_EQ(staff.storedForm(), kept);
    EXPECT_TRUE(staff.matches(kPassword));
}

TEST_F(NetworkTabTest, PortAddressAndCertificatesAreCheckedBeforeAnythingIsStored)
{
    // A port counts only within 1 to 65535. "0", "65536", "80a" and an empty field are refused,
    // and surrounding spaces are trimmed, so " 8443 " is stored as "8443". Certificate and key
    // must both be given, and each must open for reading, so a folder is refused too.
    EXPECT_EQ(field("txtPort")->text(), "8080") << "the default";
    ASSERT_TRUE(staff.store(kPassword));
    const QString certificate = pemFile("web.crt");
    const QString key = pemFile("web.key");
    const QString missing = dir.filePath(QStringLiteral("hilang.pem"));
    const struct
    {
        const char* port;
        QString certificate;
        QString key;
        QString refusal; // empty: stored
    } cases[] = {
        {"0", {}, {}, NetworkTab::badPortText()},
        {"65536", {}, {}, NetworkTab::badPortText()},
        {"80a", {}, {}, NetworkTab::badPortText()},
        {"", {}, {}, NetworkTab::badPortText()},
        {"8443", certificate, {}, NetworkTab::certificatePairText()},
        {"8443", {}, key, NetworkTab::certificatePairText()},
        {"8443", certificate, missing, NetworkTab::unreadableFileText(missing)},
        {"8443", dir.path(), key, NetworkTab::unreadableFileText(dir.path())},
        {"1", {}, {}, {}},
        {"65535", {}, {}, {}},
        {" 8443 ", certificate, key, {}},
    };
    for (const auto& c : cases) {
        const QString before = fileBytes(program.settings.filePath());
        const qsizetype boxes = told().size();
        field("txtPort")->setText(QString::fromLatin1(c.port));
        field("txtSertifikat")->setText(c.certificate);
        field("txtKunci")->setText(c.key);
        switchBox()->click(); // on, which saves every field
        // A refusal shows as the switch staying off with the settings file identical byte for
        // byte.
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(told().size(), boxes + 1) << c.port;
            EXPECT_EQ(told().last(), c.refusal) << c.port;
            EXPECT_FALSE(switchBox()->isChecked()) << c.port;
            EXPECT_EQ(fileBytes(program.settings.filePath()), before) << c.port;
            continue;
        }
        EXPECT_EQ(told().size(), boxes) << c.port;
        EXPECT_TRUE(switchBox()->isChecked()) << c.port;
        EXPECT_EQ(stored(SettingsKeys::JaringanPort), QString::fromLatin1(c.port).trimmed());
        EXPECT_EQ(stored(SettingsKeys::JaringanSertifikat), c.certificate);
        EXPECT_EQ(stored(SettingsKeys::JaringanKunci), c.key);
        // Turned off after each success so that the next case starts from off.
        switchBox()->click(); // off again for the next case
        EXPECT_EQ(stored(SettingsKeys::Jaringan), "N");
    }

    // The file choosers fill the fields; a cancelled one keeps what was there.
    program.boxes.fileAnswers = {certificate};
    button("cmdSertifikat")->click();
    EXPECT_EQ(field("txtSertifikat")->text(), certificate);
    button("cmdKunci")->click();
    EXPECT_EQ(field("txtKunci")->text(), key);
    EXPECT_EQ(program.boxes.fileRequests.size(), 2);
}

TEST_F(NetworkTabTest, ASettingsFileThatCannotBeWrittenKeepsTheOldPasswordAndTheSwitchOff)
{
    ASSERT_TRUE(staff.store(QStringLiteral("lama-lama-1")));
    const QString before = staff.storedForm();
    typePassword(kPassword, kPassword);
    {
        DiskFaults disk;
        disk.fail(AtomicFile::Step::Rename, ENOSPC, 2); // the registry's write passes, the settings' fails
        switchBox()->click();
    }
    // The registry write that passed must be undone: the old stored form is back, the switch is
    // off, Jaringan was never written, and the one box starts with the not-stored text.
    EXPECT_FALSE(switchBox()->isChecked());
    EXPECT_EQ(stored(SettingsKeys::Jaringan), "");
    EXPECT_EQ(staff.storedForm(), before) << "the old password put back";
    ASSERT_EQ(program.boxes.shown().size(), 1);
    EXPECT_TRUE(told().last().startsWith(NetworkTab::notStoredText()));
    EXPECT_EQ(field("txtPasswordPetugas")->text(), kPassword) << "kept to try again";
}

TEST_F(NetworkTabTest, OffersTheMachinesAddressesAndKeepsAChosenOneThatIsGone)
{
    // The expected list comes from the machine's own interfaces through the same function. An
    // extra "Semua alamat" entry with empty data is put first, which is why the combo has one more
    // item.
    const QList<QHostAddress> offered = PageAddresses::offered(PageAddresses::machineInterfaces());
    QComboBox* choice = child<QComboBox>("cboAlamat");
    ASSERT_EQ(choice->count(), offered.size() + 1);
    EXPECT_EQ(choice->itemText(0), "Semua alamat");
    EXPECT_EQ(choice->itemData(0).toString(), "");
    for (qsizetype at = 0; at < offered.size(); ++at)
        EXPECT_EQ(choice->itemData(int(at) + 1).toString(), offered[at].toString());
    EXPECT_TRUE(offered.contains(QHostAddress::LocalHost)) << "this machine's loopback is up";

    ASSERT_TRUE(staff.store(kPassword));
    choice->setCurrentIndex(choice->findData(QStringLiteral("127.0.0.1")));
    button("cmdSimpanJaringan")->click();
    EXPECT_EQ(stored(SettingsKeys::JaringanAlamat), "127.0.0.1");

    // An address this machine does not have is written straight into the settings. After load, the
    // combo still selects it, and the page address uses it with the default port 8080.
    ASSERT_TRUE(program.settings.write(SettingsKeys::JaringanAlamat, QStringLiteral("192.0.2.77")));
    tab->load();
    EXPECT_EQ(choice->currentData().toString(), "192.0.2.77");
    EXPECT_EQ(child<QLabel>("lblAlamatHalaman")->text(), "http://192.0.2.77:8080/");
}

// The choice of addresses from the machine's interfaces, and the page's address on them.
TEST(PageAddressesTest, OutwardAddressesComeFirstAndPageAddressesFollowTheChoice)
{
    const QHostAddress lan(QStringLiteral("192.168.10.5"));
    const QHostAddress wifi(QStringLiteral("10.1.2.3"));
    const QHostAddress global6(QStringLiteral("2001:db8::5"));
    const QHostAddress linkLocal6(QStringLiteral("fe80::1"));
    const QHostAddress down(QStringLiteral("172.16.0.9"));
    const QList<PageAddresses::Interface> interfaces = {
        {true, true, {QHostAddress::LocalHost, QHostAddress::LocalHostIPv6}},
        {true, false, {lan, linkLocal6, global6}},
        {false, false, {down}},
        {true, false, {wifi, lan}},
    };
    // lan, global6 and wifi come first, in interface order, and lan is not repeated. fe80::1 and
    // the third interface's address are left out, and the loopback addresses come last.
    const QList<QHostAddress> offered = PageAddresses::offered(interfaces);
    EXPECT_EQ(offered, QList<QHostAddress>({lan, global6, wifi, QHostAddress::LocalHost, QHostAddress::LocalHostIPv6}));

    // With no chosen address, the loopback addresses are left out when others exist, and IPv6 is
    // written in brackets. A chosen address gives only its own URL, with https when the last
    // argument is true.
    EXPECT_EQ(PageAddresses::pageAddresses(QString(), offered, 8080, false),
              QStringList({"http://192.168.10.5:8080/", "http://[2001:db8::5]:8080/", "http://10.1.2.3:8080/"}));
    EXPECT_EQ(PageAddresses::pageAddresses(QStringLiteral("10.1.2.3"), offered, 443, true),
              QStringList({"https://10.1.2.3:443/"}));
    EXPECT_EQ(PageAddresses::pageAddresses(QString(), {QHostAddress::LocalHost}, 1, false),
              QStringList({"http://127.0.0.1:1/"}))
        << "only the loopback: shown rather than nothing";
    EXPECT_TRUE(PageAddresses::pageAddresses(QString(), {}, 8080, false).isEmpty());
}

TEST_F(NetworkTabTest, ShowsThePageAddressAsSelectableTextWithAQrCodeOfTheFirst)
{
    QComboBox* choice = child<QComboBox>("cboAlamat");
    choice->setCurrentIndex(choice->findData(QStringLiteral("127.0.0.1")));
    field("txtPort")->setText(QStringLiteral("8123"));
    QLabel* shown = child<QLabel>("lblAlamatHalaman");
    EXPECT_EQ(shown->text(), "http://127.0.0.1:8123/");
    EXPECT_TRUE(shown->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QrCodeView* qr = child<QrCodeView>("qrHalaman");
    EXPECT_EQ(qr->text(), "http://127.0.0.1:8123/");

    field("txtSertifikat")->setText(pemFile("a.crt"));
    field("txtKunci")->setText(pemFile("a.key"));
    EXPECT_EQ(shown->text(), "https://127.0.0.1:8123/") << "with both files: HTTPS only";
    EXPECT_TRUE(child<QLabel>("lblHttps")->text().contains(QStringLiteral("hanya dibuka lewat HTTPS")));

    // What the tab draws is the code of that address: a phone's camera reads it back.
    tab->resize(400, 360);
    tab->show();
    ASSERT_TRUE(eventually([&] { return qr->isVisible(); }));
    const QImage drawn = qr->grab().toImage();
    ASSERT_FALSE(drawn.isNull());
    const QString image = dir.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(drawn.scaled(drawn.size() * 4).save(image)); // a test's scratch file, not the program's
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        // No decoder: at least dark modules on light were drawn.
        const QImage grey = drawn.convertToFormat(QImage::Format_Grayscale8);
        int dark = 0;
        for (int y = 0; y < grey.height(); ++y)
            for (int x = 0; x < grey.width(); ++x)
                dark += qGray(grey.pixel(x, y)) < 64 ? 1 : 0;
        // More than a fifth of all pixels must be darker than grey level 64. The test is then
        // skipped, not passed.
        EXPECT_GT(dark, grey.width() * grey.height() / 5);
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed: the code is drawn but not decoded";
    }
    QProcess decoder;
    decoder.start(zbarimg, {QStringLiteral("--quiet"), QStringLiteral("--raw"), image});
    // Waits up to 20 seconds for the decoder to finish.
    ASSERT_TRUE(decoder.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(decoder.readAllStandardOutput()).trimmed(), "https://127.0.0.1:8123/");

    // A port that is no port: no address, no code.
    field("txtPort")->setText(QStringLiteral("99999"));
    // 99999 is above 65535, so the label shows the bad-port text and the view has no code.
    EXPECT_EQ(shown->text(), NetworkTab::badPortText());
    EXPECT_FALSE(qr->hasCode());
}

TEST_F(NetworkTabTest, IsTheLastTabOfTheSettingsWindowAndClosingAsksAboutWhatIsTyped)
{
    // The settings window is made only after the built skins are copied in and the schedule is
    // opened.
    program.copyBuiltSkins();
    program.openSchedule();
    SettingsWindow window(program.services);
    QTabWidget* tabs = window.tabs();
    const int last = tabs->count() - 1;
    EXPECT_EQ(tabs->tabText(last), "Jar&ingan");
    auto* network = qobject_cast<NetworkTab*>(tabs->widget(last));
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->objectName(), "TabJaringan");

    window.show();
    network->passwordField()->setText(kPassword);
    window.reject(); // No, the default: stays open with what was typed
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(told().last(), SettingsWindow::unsavedEntryText());
    EXPECT_EQ(network->passwordField()->text(), kPassword);
    // Once the field is cleared, reject closes the window without a further box, so the count
    // stays at one.
    network->passwordField()->clear();
    window.reject();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(told().size(), 1);
}

} // namespace
