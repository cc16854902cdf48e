/*
 * Builds the settings dialog: a banner, a picture and a five-page tab control, each placed from
 * design coordinates through designPlace, and then loads the options frame. The window's
 * activation changes are watched in changeEvent. When the user leaves for another window of the
 * program, a flag is set, and the next activation runs the password gate. A cancelled or wrong
 * password closes the window through closeRefused, so that reject skips its unsaved-entry
 * question. A passed gate selects today in the schedule and fills its sound choices. The help
 * page's text is rebuilt from a fixed line table whenever that tab becomes current.
 */
#include "SettingsWindow.h"

#include "BackupFrame.h"
#include "CalendarTab.h"
#include "DesignPlace.h"
#include "editor/EntryEditor.h"
#include "editor/ScheduleTab.h"
#include "NetworkTab.h"
#include "OffThread.h"
#include "OptionsFrame.h"
#include "services/AdminPassword.h"
#include "shell/ProgramFolder.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "Version.h"
#include "widgets/DesignFont.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WindowHints.h"
#include "widgets/WindowKeeper.h"
#include "XPTextbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <optional>

namespace {
// These are indexes into m_tabs in the order buildTabs adds the pages: schedule 0, options 1, help
// 2, calendar 3, network 4. Changing the order of the addTab calls means these constants must
// change too.
constexpr int kHelpTab = 2;
constexpr int kCalendarTab = 3;
} // namespace

// The flags give a fixed-size dialog with only a title and a close box. m_banner can be made in
// the initializer list because bannerText is static and needs no member.
SettingsWindow::SettingsWindow(Services& services, QWidget* parent, std::function<void(bool)> keepOnTop)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      m_services(services), m_keepOnTop(std::move(keepOnTop)), m_banner(new QLabel(bannerText(), this)),
      m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmAtur"));
    setWindowTitle(QStringLiteral("Pengaturan"));
    // The size comes from the design's 6195 by 6675 units, converted by the same twips mapping as
    // every control, so the controls' design places fit inside it.
    setFixedSize(twips(0, 0, kDesignWidth, kDesignHeight).size());
    setStyleSheet(QStringLiteral("QGroupBox { background: white; border: 1px solid #b8b8b0; border-radius: 3px;"
                                 " margin-top: 8px; }"
                                 "QGroupBox::title { color: red; subcontrol-origin: margin; left: 8px;"
                                 " padding: 0 3px; background: white; }"));

    m_banner->setObjectName(QStringLiteral("lblcap"));
    m_banner->setGeometry(twips(0, 0, 6270, 405));
    m_banner->setFont(designFont(QStringLiteral("Impact"), 15.75));
    m_banner->setAutoFillBackground(true);
    QPalette banner = m_banner->palette();
    banner.setColor(QPalette::Window, QColor(38, 48, 79));
    banner.setColor(QPalette::WindowText, Qt::white);
    m_banner->setPalette(banner);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image2"));
    image->setGeometry(twips(120, 120, 540, 540));
    image->setScaledContents(true);
    // A picture file that is missing or unreadable gives a null pixmap, and the label then shows
    // nothing.
    image->setPixmap(QPixmap(m_services.folder.picture(ProgramFolder::Picture::SettingsPicture)));

    m_tabs->setObjectName(QStringLiteral("ucXTab1"));
    m_tabs->setGeometry(twips(120, 900, 5955, 5655));
    // buildTabs creates m_options, so load can only run after it.
    buildTabs();
    m_options->load();
}

SettingsWindow::~SettingsWindow() = default;

// Every place in the window goes through this one mapping, so all the controls scale together.
QRect SettingsWindow::twips(double left, double top, double width, double height) const
{
    return designPlace(left, top, width, height);
}

void SettingsWindow::buildTabs()
{
    // The pages are made without a parent; addTab reparents them into the tab control, which then
    // owns and deletes them.
    m_schedule = new ScheduleTab(m_services);
    auto* optionsPage = new QWidget;
    optionsPage->setObjectName(QStringLiteral("TabPengaturan"));
    auto* helpPage = new QWidget;
    helpPage->setObjectName(QStringLiteral("TabCaraPakai"));
    m_calendar = new CalendarTab(m_services);
    m_network = new NetworkTab(m_services);
    const struct
    {
        QWidget* page;
        QString caption;
        std::optional<ProgramFolder::Picture> icon;
    } tabs[] = {{m_schedule, QStringLiteral("   &Jadwal   "), ProgramFolder::Picture::ScheduleTabIcon},
                {optionsPage, QStringLiteral(" &Pengaturan "), ProgramFolder::Picture::OptionsTabIcon},
                {helpPage, QStringLiteral(" &Cara Pakai "), ProgramFolder::Picture::HelpTabIcon}};
    m_tabs->tabBar()->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    for (const auto& tab : tabs) {
        // Read afresh at every load; a missing or unreadable icon leaves the tab without a picture.
        const QPixmap picture = tab.icon ? QPixmap(m_services.folder.picture(*tab.icon)) : QPixmap();
        m_tabs->addTab(tab.page, picture.isNull() ? QIcon() : QIcon(picture), tab.caption);
    }
    // After the design's three, so that theirs keep their places; without pictures, which would
    // overflow the window's width. "&J", "&R" and "&G" are taken: the schedule tab, Restore, Ganti.
    m_tabs->addTab(m_calendar, QStringLiteral("&Kalender"));
    m_tabs->addTab(m_network, QStringLiteral("Jar&ingan"));
    // The chosen tab is marked by its background, not a bold caption: a wider caption would
    // push the fifth tab behind scroll buttons.
    m_tabs->setStyleSheet(
        QStringLiteral("QTabWidget::pane { background: rgb(251,253,251); border: 1px solid #9aa3ad; top: -1px; }"
                       "QTabBar::tab { padding: 4px 1px;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 rgb(240,240,234));"
                       " border: 1px solid #9aa3ad; border-bottom: none; border-top-left-radius: 3px;"
                       " border-top-right-radius: 3px; margin-right: 1px; }"
                       "QTabBar::tab:selected { background: rgb(251,253,251); }"));
    for (QWidget* page : {static_cast<QWidget*>(m_schedule), optionsPage, helpPage, static_cast<QWidget*>(m_calendar),
                          static_cast<QWidget*>(m_network)})
        // The page only: inherited by every control, it would restyle buttons and fields too.
        page->setStyleSheet(QStringLiteral("#%1 { background: rgb(251,253,251); }").arg(page->objectName()));

    // Places inside the tab control's pages, from the design's places on the tab control.
    const int pageTop = m_tabs->tabBar()->sizeHint().height();
    const auto onPage = [&](double left, double top, double width, double height) {
        return twips(left, top, width, height).translated(0, -pageTop);
    };
    m_options = new OptionsFrame(m_services, m_services.startup, m_keepOnTop, optionsPage);
    m_options->setGeometry(onPage(180, 660, 5625, 3150));
    m_backup = new BackupFrame(m_services, optionsPage);
    m_backup->setGeometry(onPage(180, 3960, 5625, 1365));
    // The lambda asks the schedule tab when it is called, so printing uses whichever timetable the
    // schedule shows at that moment.
    m_backup->setPrintedTimetable([this] { return m_schedule->timetableName(); });

    m_help = new XPTextbox(helpPage);
    m_help->setObjectName(QStringLiteral("XPTextbox1"));
    m_help->setGeometry(onPage(180, 540, 5595, 4935));
    m_help->field()->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    m_help->field()->setStyleSheet(QStringLiteral("background: rgb(192,255,192);"));

    // The signals are connected after this line, so choosing the first tab here does not trigger
    // showHelp or a calendar reload.
    m_tabs->setCurrentIndex(0);
    // Choosing the help tab writes its text afresh (never appended) and focuses it.
    connect(m_tabs, &QTabWidget::tabBarClicked, this, &SettingsWindow::showHelp);
    // currentChanged covers changes made without a click, such as a keyboard shortcut or the arrow
    // keys.
    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::showHelp);
    // Timetables made, renamed or removed in the schedule tab show in the calendar's choices and colours.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        // Only the calendar page is reread on a tab change; the other pages keep what they hold.
        if (index == kCalendarTab)
            m_calendar->readAfresh();
    });
}

// The calendar is reread together with the schedule because its timetable choices and colours come
// from the same file.
void SettingsWindow::readScheduleAfresh()
{
    m_schedule->readAfresh();
    m_calendar->readAfresh();
}

void SettingsWindow::showHelp(int index)
{
    // Both the index of the signal and the current tab must be the help tab, so a click on the
    // help tab while another page is showing does nothing here; the currentChanged that follows
    // does the work.
    if (index != kHelpTab || m_tabs->currentIndex() != kHelpTab)
        return;
    m_help->setText(helpText());
    m_help->setFocus();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    // The base handler runs first. Then the window is centred on the screen.
    QDialog::showEvent(event);
    centreOnScreen(this);
    // The zero-delay timer runs the taskbar hint once control returns to the event loop, after the
    // show has been handled.
    QTimer::singleShot(0, this, [this] { m_services.hints.skipTaskbar(this); });
}

// The gate runs when the window becomes active: when it is first shown, and
// when the user comes back to it from another window of the program. Coming
// back from its own password box or message, or from another program, does not count.
void SettingsWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only changes of activation matter; every other change event just goes to the base class.
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        if (m_leftForAnotherWindow && !m_gateOpen) {
            // The flag is cleared before the gate runs, so one return to the window runs the gate
            // once.
            m_leftForAnotherWindow = false;
            onActivated();
        }
        return;
    }
    // The check waits one turn of the event loop, so that activeWindow names the window that took
    // over. A null result (another program) leaves the flag as it is. So does the window itself,
    // or a box whose parent is this window, such as its password prompt or a message. A switch to
    // the clock window, for example, sets the flag, and coming back reruns the gate.
    QTimer::singleShot(0, this, [this] {
        QWidget* now = QApplication::activeWindow();
        if (now && now != this && now->parentWidget() != this && !m_gateOpen)
            m_leftForAnotherWindow = true;
    });
}

void SettingsWindow::onActivated()
{
    // When the gate fails, the window is already closing, so the schedule is left untouched.
    if (!runPasswordGate())
        return;
    m_schedule->selectToday();
    m_schedule->fillSoundChoices();
}

bool SettingsWindow::runPasswordGate()
{
    // With the option off, the option's check box is unchecked to match the setting, and the gate
    // lets the user in.
    if (!m_services.settings.isOn(SettingsKeys::Pasw)) {
        m_options->passwordBox()->setChecked(false);
        return true;
    }
    // m_gateOpen stays true until this method returns by any path, closeRefused included.
    // Activation changes caused by the gate's own boxes therefore neither set the flag nor start a
    // second gate.
    QScopedValueRollback<bool> open(m_gateOpen, true);
    const MaskedAnswer answer =
        m_services.boxes.askMasked({QStringLiteral("Masukkan password yang berlaku..."),
                                    QStringLiteral("Administrator"), QString(), QStringLiteral("X"), 15, false});
    // Cancelling the prompt ends the window just as a wrong password does.
    if (answer.cancelled) {
        closeRefused();
        return false;
    }
    if (!AdminPassword(m_services.registry).matches(answer.text, &runOffThread)) {
        m_services.boxes.show({BoxIcon::Stop, BoxButtons::Ok, {}, QStringLiteral("Password anda salah !")});
        closeRefused();
        return false;
    }
    // A correct password checks the option's box to match the setting that is on.
    m_options->passwordBox()->setChecked(true);
    return true;
}

void SettingsWindow::closeRefused()
{
    // Without the password nothing in the window may be kept, typed or not.
    QScopedValueRollback<bool> refused(m_closingRefused, true);
    // On a visible window, QDialog's close goes through reject. There, m_closingRefused is true,
    // so no question about unsaved input is asked.
    close();
}

QString SettingsWindow::unsavedEntryText()
{
    return QStringLiteral("Data belum disimpan. Tutup tanpa menyimpan?");
}

void SettingsWindow::reject()
{
    // The window closes only when nothing is unsaved in the schedule's editor or the network tab,
    // or when the user confirms. The question's default answer is No. Declining leaves the window
    // open.
    if (!m_closingRefused && (m_schedule->editor()->hasUnsavedInput() || m_network->hasUnsavedInput()) &&
        !m_services.boxes.confirm(unsavedEntryText(), BoxAnswer::No))
        return;
    QDialog::reject();
}

QString SettingsWindow::helpText()
{
    // The lines are read as Latin-1, one entry per line; an empty entry gives an empty line.
    static const char* const lines[] = {
        "================= TAMBAH JADWAL ===================",
        "* Pilih hari untuk menampilkan jadwal yg sudah ada",
        "* Klik Baru, pilih pada hari apa saja yg akan dimasukkan",
        "* Masukkan jam dan menit dikolom jam dalam 2 digit",
        "* Pilih jenis suara/rekaman yang akan dibunyikan atau klik",
        "  tombol 'Cari' klik Play untuk memastikan bel bisa dibunyikan",
        "* Klik simpan",
        "",
        "=================== UBAH JADWAL ===================",
        "* Pilih jam yang akan diubah pada tabel yang ada",
        "* Ganti dengan jam atau suara yang baru",
        "* Klik simpan",
        "",
        "=================== HAPUS JADWAL ==================",
        "* Pilih jam yang akan dihapus pada tabel yang ada",
        "* Klik menu hapus atau Delete pada keyboard",
        "* Klik Hapus Semua, untuk menghapus semua jadwal yg ditampilkan",
        "",
        "=================== CETAK JADWAL ===================",
        "* Klik Pengaturan",
        "* Klik Cetak untuk mencetak semua jadwal yang ada",
        "* Hasil print akan ditampilkan terlebih dulu di Notepad",
        "",
        "=================== COPY JADWAL ===================",
        "* Pilih hari yang ingin diambil datanya",
        "* Klik copy",
        "* Pilih hari yang ingin ditambahkan datanya",
        "* Klik copy untuk melakukan proses copy jadwal",
        "",
        "================== PENGATURAN ====================",
        "[ Tampilkan Lakri paling atas ]",
        "Lakri akan selalu tampil paling atas daripada aplikasi lain",
        "[ Aktifkan pengulangan suara bel ]",
        "Suara bel yang dibunyikan akan diulangi satu kali lagi",
        "[ Aktifkan pasword Administrator ]",
        "Pasword akan diminta setiap kali membuka menu Pengaturan",
        "[ Shutdown komputer ]",
        "Komputer akan dimatikan otomatis pada jam yang anda tentukan",
        "[ Jalankan Lakri Otomatis ]",
        "Lakri akan otomatis dijalankan setiap kali os. windows dimulai",
        "",
        "================== BACKUP/RESTORE =================",
        "[ Backup ]",
        "Untuk menyimpan jadwal yg ada, agar dapat digunakan lagi sewaktu dihendaki",
        "Contoh: Perubahan jadwal pada bulan ramadhan berbeda dengan jam reguler",
        "[ Restore ]",
        "Untuk menjalankan jadwal yg pernah disimpan sebelumnya",
    };
    QString text;
    for (const char* line : lines)
        text += QString::fromLatin1(line) + QStringLiteral("\r\n");
    return text;
}

QString SettingsWindow::bannerText()
{
    // The leading spaces push the text right, clear of the picture that overlaps the left end of
    // the banner. The version text is appended at the end.
    return QStringLiteral("            Vez Orududa Deviruvo - ") + QLatin1String(LakriVersion::kText);
}
