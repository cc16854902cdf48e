/*
 * Drives the schedule editor frame: one day checklist, three two-digit time fields, a sound list
 * paired with a path field, and a description, saved into the chosen timetable. openNew and
 * openChange set the mode, and loadEntry fills the fields from the clicked entry and snapshots
 * them. save checks the time, then the days (new mode only), then an empty sound. In new mode it
 * inserts one entry per checked day and keeps the sound for the next entry. In change mode it
 * overwrites the entry only if the database still holds it as loaded, then closes. The path field
 * is what gets stored; the sound list only follows it through showSoundOfPath.
 */
#include "EntryEditor.h"

#include "EditorSupport.h"
#include "KeySender.h"
#include "platform/FileNameBytes.h"
#include "platform/Logging.h"
#include "platform/SoundDevice.h"
#include "shell/ProgramFolder.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Always item 0 of the sound list, so index 0 means "no listed sound" both in soundChosen and in
// showSoundOfPath's fallback.
const QString kPrompt = QStringLiteral("--SILAHKAN PILIH--");

// Only ASCII 0-9 counts, so "1a" or "٣" fail; empty is false, so a cleared field never counts as a
// number.
bool isNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// "7" fails and "07" passes, so every time part must be typed with its leading zero.
bool isTwoDigits(const QString& text)
{
    return text.size() == 2 && isNumber(text);
}

// Both the main Return key and the keypad Enter count.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Two characters at most; the width fits three zeros plus padding, so two digits never scroll.
QLineEdit* timeField(const QString& name, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaxLength(2);
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    return field;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

// Built hidden; only openNew and openChange show it.
EntryEditor::EntryEditor(Services& services, QWidget* parent)
    : QGroupBox(QStringLiteral("Atur Jadwal"), parent), m_services(services)
{
    setObjectName(QStringLiteral("FrAtur"));
    build();
    hide();
}

void EntryEditor::build()
{
    m_days = new QListWidget(this);
    m_days->setObjectName(QStringLiteral("List1"));
    // Row i holds day number i + 1, which insertCheckedDays stores, so the list must keep the
    // order DayNames::all gives.
    for (const QString& day : DayNames::all()) {
        auto* item = new QListWidgetItem(day, m_days);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    m_days->setUniformItemSizes(true);
    // Tall enough for every day without a scroll bar: one row height times the row count, plus the
    // frame on both sides.
    m_days->setFixedHeight(m_days->sizeHintForRow(0) * m_days->count() + 2 * m_days->frameWidth() + 2);
    m_all = new QCheckBox(QStringLiteral("Pilih Semua"), this);
    m_all->setObjectName(QStringLiteral("Check2"));

    m_hour = timeField(QStringLiteral("txtHour"), this);
    m_minute = timeField(QStringLiteral("txtMinute"), this);
    m_second = timeField(QStringLiteral("txtSecond"), this);
    // Seconds default to "00", so a plain hh:mm passes validation and counts as untouched in
    // hasUnsavedInput.
    m_second->setText(QStringLiteral("00"));

    m_sounds = EditorSupport::dropDown(QStringLiteral("Combo4"), this);
    // Added before any file listing, so the prompt sits at index 0 from the start.
    m_sounds->addItem(kPrompt);
    m_play = EditorSupport::button(QStringLiteral("Play"), QStringLiteral("Command3"), this);
    m_stop = EditorSupport::button(QStringLiteral("Stop"), QStringLiteral("Command4"), this);
    m_music = new QLineEdit(this);
    m_music->setObjectName(QStringLiteral("txtMusic"));
    m_browse = EditorSupport::button(QStringLiteral("&Cari"), QStringLiteral("cmdBrowseM"), this);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("Text1"));
    m_save = EditorSupport::button(QStringLiteral("&Simpan"), QStringLiteral("cmdOK"), this);
    m_close = EditorSupport::button(QStringLiteral("&Tutup"), QStringLiteral("Command2"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 18, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    grid->addWidget(caption(QStringLiteral("Hari"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(m_days, 0, 1);
    grid->addWidget(m_all, 0, 2, Qt::AlignTop);

    auto* time = new QHBoxLayout;
    time->setSpacing(4);
    time->addWidget(m_hour);
    time->addWidget(new QLabel(QStringLiteral(":"), this));
    time->addWidget(m_minute);
    time->addWidget(new QLabel(QStringLiteral(":"), this));
    time->addWidget(m_second);
    time->addStretch();
    grid->addWidget(caption(QStringLiteral("Jam"), this), 1, 0);
    grid->addLayout(time, 1, 1, 1, 2);

    auto* preview = new QHBoxLayout;
    preview->setSpacing(4);
    preview->addWidget(m_play);
    preview->addWidget(m_stop);
    for (QPushButton* button : {m_play, m_stop})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 20);
    grid->addWidget(caption(QStringLiteral("Bunyi Bel"), this), 2, 0);
    grid->addWidget(m_sounds, 2, 1);
    grid->addLayout(preview, 2, 2);

    grid->addWidget(m_music, 3, 1);
    grid->addWidget(m_browse, 3, 2);

    grid->addWidget(caption(QStringLiteral("Keterangan"), this), 4, 0);
    grid->addWidget(m_description, 4, 1, 1, 2);

    auto* commands = new QHBoxLayout;
    commands->setSpacing(6);
    commands->addStretch();
    commands->addWidget(m_save);
    commands->addWidget(m_close);
    grid->addLayout(commands, 5, 0, 1, 3);
    // An empty stretching row below the commands keeps the rows packed at the top of the frame.
    grid->setRowStretch(6, 1);

    // The order Tab (and Enter in a time field) walks through the frame.
    const QWidget* order[] = {m_second, m_sounds,      m_music, m_browse, m_save, m_close, m_play,
                              m_stop,   m_description, m_hour,  m_minute, m_days, m_all};
    // Chained pairwise: 13 widgets give 12 links, and the last one, m_all, is what lastInTabOrder
    // returns.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));

    // eventFilter treats every watched field except m_description as a time field.
    for (QLineEdit* field : {m_hour, m_minute, m_second, m_description})
        field->installEventFilter(this);
    connect(m_hour, &QLineEdit::textChanged, this, &EntryEditor::hourChanged);
    connect(m_minute, &QLineEdit::textChanged, this, &EntryEditor::minuteChanged);
    connect(m_all, &QCheckBox::toggled, this, &EntryEditor::checkAll);
    // activated fires only on a user's choice, so the clear and refill in listSoundFiles never
    // rewrite the path.
    connect(m_sounds, &QComboBox::activated, this, &EntryEditor::soundChosen);
    // The path is what is stored: the list shows the sound it names, or its prompt.
    connect(m_music, &QLineEdit::textChanged, this, &EntryEditor::showSoundOfPath);
    connect(m_browse, &QPushButton::clicked, this, &EntryEditor::browse);
    connect(m_play, &QPushButton::clicked, this, &EntryEditor::play);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_services.sound.stop(); });
    connect(m_save, &QPushButton::clicked, this, &EntryEditor::save);
    connect(m_close, &QPushButton::clicked, this, &EntryEditor::closeFrame);
}

QWidget* EntryEditor::lastInTabOrder() const
{
    // Must stay the last element of the order array in build.
    return m_all;
}

// Emits only on a real change, so a repeated open or close gives ScheduleTab no extra
// shownChanged.
void EntryEditor::setShown(bool shown)
{
    if (isHidden() == !shown)
        return;
    setVisible(shown);
    emit shownChanged();
}

void EntryEditor::focusIfShown(QWidget* widget)
{
    // A hidden frame takes no focus; asking would only park it there for later.
    if (!isHidden())
        widget->setFocus(Qt::OtherFocusReason);
}

// The cleared path makes hasUnsavedInput's new-mode baseline empty as well.
void EntryEditor::emptyFields()
{
    emptyTimeAndDescription();
    m_music->clear(); // the sound list follows: back to its prompt
    m_keptSound.clear();
}

void EntryEditor::emptyTimeAndDescription()
{
    m_hour->clear();
    m_minute->clear();
    m_description->clear();
    // Back to "00", the value hasUnsavedInput treats as untouched.
    m_second->setText(QStringLiteral("00"));
}

// The frame is shown and focused first, then every day is unchecked, the mode set and the fields
// emptied; clearing an empty hour field does nothing in hourChanged.
void EntryEditor::openNew()
{
    setTitle(QStringLiteral("Data Baru"));
    setShown(true);
    focusIfShown(m_hour);
    for (int i = 0; i < m_days->count(); ++i)
        m_days->item(i)->setCheckState(Qt::Unchecked);
    m_mode = Mode::New;
    emptyFields();
    m_all->setEnabled(true);
}

// Fields keep whatever loadEntry last put in them; the day list is disabled because a change never
// alters the day.
void EntryEditor::openChange()
{
    setTitle(QStringLiteral("Ubah Data"));
    setShown(true);
    m_days->setEnabled(false);
    focusIfShown(m_hour);
    m_mode = Mode::Change;
    m_all->setEnabled(false);
}

// The mode returns to Change, its initial value, and the day list is enabled again for the next
// openNew.
void EntryEditor::closeFrame()
{
    emptyFields();
    setShown(false);
    m_days->setEnabled(true);
    m_mode = Mode::Change;
    m_all->setChecked(false); // when it was checked, its rule unchecks every day
}

// Checked or unchecked, every day follows the box.
void EntryEditor::checkAll(bool checked)
{
    for (int i = 0; i < m_days->count(); ++i)
        m_days->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    focusIfShown(m_hour);
}

// Each setText runs its change handler: the path re-selects the sound list, and a stored hour
// above 23 is cleared by hourChanged.
void EntryEditor::loadEntry(const BellEntry& entry)
{
    m_loaded = entry;
    m_music->setText(entry.sound);
    m_description->setText(entry.note);
    for (int i = 0; i < m_days->count(); ++i)
        m_days->item(i)->setCheckState(m_days->item(i)->text() == entry.day ? Qt::Checked : Qt::Unchecked);
    // For "07:30:15" the hour is "07", the minute is "30" (from position 3) and the second is
    // "15".
    const QString& time = entry.time;
    // A time stored without seconds (07:30) loads with second 00.
    m_hour->setText(time.left(2));
    m_minute->setText(time.mid(3, 2));
    m_second->setText(time.size() == 8 ? time.right(2) : QStringLiteral("00"));
    // Taken after the handlers ran, so the snapshot holds the fields as they actually show.
    m_shownAtLoad = shownFields();
}

QStringList EntryEditor::shownFields() const
{
    // In the order time, path, description; hasUnsavedInput compares the whole list at once.
    return {typedTime(), m_music->text(), m_description->text()};
}

QString EntryEditor::typedTime() const
{
    // Fields are joined as typed: "07", "30", "00" give "07:30:00"; a one-digit part never gets
    // this far because save validates first.
    return m_hour->text() + QLatin1Char(':') + m_minute->text() + QLatin1Char(':') + m_second->text();
}

// In new mode each field is compared with its empty state; after a save the kept sound in the path
// still counts as empty.
bool EntryEditor::hasUnsavedInput() const
{
    if (isHidden())
        return false;
    if (m_mode == Mode::New)
        return !m_hour->text().isEmpty() || !m_minute->text().isEmpty() || m_second->text() != QLatin1String("00") ||
               !m_description->text().isEmpty() || m_music->text() != m_keptSound;
    // In change mode, any field differing from the snapshot taken by loadEntry counts as unsaved.
    return shownFields() != m_shownAtLoad;
}

void EntryEditor::hourChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    // Typing "2" then "5" gives "25", which clears the field; the clear re-enters with empty text
    // and returns at once.
    if (!isNumber(text) || text.toInt() > 23) {
        m_hour->clear();
        return;
    }
    // Only new entries jump to the minute after two valid digits.
    if (m_mode == Mode::New && text.size() == 2)
        focusIfShown(m_minute);
}

void EntryEditor::minuteChanged(const QString& text)
{
    // No automatic move to the next field here, unlike the hour.
    if (!text.isEmpty() && (!isNumber(text) || text.toInt() > 59))
        m_minute->clear();
}

// Only key presses are handled; every other event goes to the base class.
bool EntryEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QGroupBox::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_description) {
        if (isEnter(key)) {
            save();
            return true;
        }
        // Typed descriptions are kept in capitals; pasted text stays as it was pasted.
        const QString typed = key->text();
        // Shortcuts such as Ctrl+V skip the capitalising.
        const bool plainKey = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Only a character whose upper case differs is replaced: "a" is inserted as "A" and the
        // original key is consumed, while digits, capitals and punctuation pass through unchanged.
        if (plainKey && !typed.isEmpty() && typed.at(0).isPrint() && typed != typed.toUpper()) {
            m_description->insert(typed.toUpper());
            return true;
        }
        return false;
    }
    // The three time fields.
    if (isEnter(key)) {
        // Posted, so the focus moves along the tab order after this key press has finished.
        sendKeyEvent(Qt::Key_Tab, true);
        return true;
    }
    const QString typed = key->text();
    // Only a single lowercase ASCII letter is swallowed; other keys reach the field, where the
    // hour and minute handlers check them as they change and the second is checked only at save.
    return typed.size() == 1 && typed.at(0) >= QLatin1Char('a') && typed.at(0) <= QLatin1Char('z');
}

bool EntryEditor::timeFieldsValid() const
{
    const QString hour = m_hour->text();
    const QString minute = m_minute->text();
    const QString second = m_second->text();
    // Hour 24 would never ring (the clock's day ends at 23:59:59), so it does not pass.
    return isTwoDigits(hour) && isTwoDigits(minute) && isTwoDigits(second) && second < QStringLiteral("60") &&
           minute < QStringLiteral("60") && hour < QStringLiteral("24");
}

// The checks run in a fixed order: time, then days, then a confirmation (default No) for an empty
// sound path. saved is emitted only after something was stored.
void EntryEditor::save()
{
    if (!timeFieldsValid()) {
        m_services.boxes.information(
            QStringLiteral("Format jam:menit:detik (dua digit) masih salah atau belum lengkap!"));
        focusIfShown(m_hour);
        return;
    }
    const QString time = typedTime();
    // Only new entries need days; a change keeps the loaded entry's day.
    if (m_mode == Mode::New && checkedDays().isEmpty()) {
        m_services.boxes.information(QStringLiteral("Silahkan tentukan Hari !"));
        focusIfShown(m_days);
        return;
    }
    // A bell without a sound rings silently: saved only when the user says so.
    if (m_music->text().trimmed().isEmpty() &&
        !m_services.boxes.confirm(QStringLiteral("Bunyi bel belum dipilih. Simpan tanpa bunyi?"), BoxAnswer::No)) {
        focusIfShown(m_sounds);
        return;
    }
    if (m_mode == Mode::New) {
        // On a failure nothing is emptied, so pressing save again retries the days still checked.
        if (!insertCheckedDays(time))
            return;
        focusIfShown(m_hour);
        // The next entry is typed the same way, often with the same bell: the sound stays chosen,
        // shown in both the list and the path, and is what that entry stores.
        emptyTimeAndDescription();
        // The path field was left alone above, so it still holds the sound; recording it keeps
        // hasUnsavedInput false until something new is typed.
        m_keptSound = m_music->text();
    } else {
        try {
            // The check sits inside the try because it reads the database and can throw.
            if (!stillAsLoaded()) {
                // The typed fields stay: nothing the user typed is lost.
                m_services.boxes.information(staleEntryText());
                return;
            }
            // Starting from the loaded copy keeps the day and any other stored fields; only the
            // id, time, sound and note are replaced.
            BellEntry changed = m_loaded;
            changed.id = m_selectedId;
            changed.time = time;
            changed.sound = m_music->text();
            changed.note = m_description->text();
            m_services.connection.timetable(m_timetable).change(changed);
        } catch (const DatabaseError& error) {
            EditorSupport::reportDatabaseError(m_services.boxes, error);
            return;
        }
        // Reached only after a successful change; it empties the fields and hides the frame.
        closeFrame();
    }
    emit saved();
}

// Re-reads the entry by its selected id: a missing row gives false without a log line, and any
// difference in day, time, sound or note gives false with one.
bool EntryEditor::stillAsLoaded()
{
    const std::optional<BellEntry> now = m_services.connection.timetable(m_timetable).entry(m_selectedId);
    if (!now)
        return false;
    if (now->day == m_loaded.day && now->time == m_loaded.time && now->sound == m_loaded.sound &&
        now->note == m_loaded.note)
        return true;
    qCWarning(lcEditor) << "entry" << m_selectedId << "changed outside the editor since it was opened; not saved";
    return false;
}

QString EntryEditor::staleEntryText()
{
    return QStringLiteral("Data ini sudah diubah atau dihapus oleh program lain sejak dibuka, jadi belum disimpan.\r\n"
                          "Pilih lagi data itu dari daftar, lalu ubah kembali.");
}

QList<QListWidgetItem*> EntryEditor::checkedDays() const
{
    // Kept in list order, which insertCheckedDays relies on to match its entries one to one.
    QList<QListWidgetItem*> checked;
    for (int i = 0; i < m_days->count(); ++i) {
        if (m_days->item(i)->checkState() == Qt::Checked)
            checked.append(m_days->item(i));
    }
    return checked;
}

// Builds one entry per checked day, with the day number taken from the row (the third row stores
// 3). A thrown error becomes the outcome's failure, so both kinds of failure are reported the same
// way.
bool EntryEditor::insertCheckedDays(const QString& time)
{
    QVector<BellEntry> entries;
    const QList<QListWidgetItem*> checked = checkedDays();
    for (QListWidgetItem* day : checked)
        entries.append({day->text(), time, m_music->text(), m_description->text(), m_days->row(day) + 1});
    InsertOutcome outcome;
    try {
        outcome = m_services.connection.timetable(m_timetable).addEach(entries);
    } catch (const DatabaseError& error) {
        outcome.failure = error;
    }
    // Stored days are unchecked: after a failure, a second save stores only the others.
    for (qsizetype i = 0; i < outcome.stored; ++i)
        checked.at(i)->setCheckState(Qt::Unchecked);
    if (outcome.failure) {
        EditorSupport::reportDatabaseError(m_services.boxes, *outcome.failure);
        return false;
    }
    return true;
}

QString EntryEditor::soundFolder() const
{
    return m_services.folder.soundFolder();
}

void EntryEditor::listSoundFiles(const QString& folder, const QString& pattern)
{
    // An empty pattern becomes "*", "mp3" becomes "*.mp3", and "*.wav" stays as it is.
    QString filter = pattern.trimmed();
    if (filter.isEmpty())
        filter = QStringLiteral("*");
    else if (!filter.startsWith(QStringLiteral("*.")))
        filter.prepend(QStringLiteral("*."));
    // The list is rebuilt from nothing, so the prompt is back at index 0.
    m_sounds->clear();
    m_sounds->addItem(kPrompt);
    // Matched without regard to case (PEMBUKA.MP3 too), sorted as a file manager shows them. Listed
    // byte for byte, so a name that is not UTF-8 shows too and is stored as the bytes it has on disk.
    const QRegularExpression matches(QRegularExpression::wildcardToRegularExpression(filter),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString& name : FileNameBytes::entryNames(folder)) {
        // Dot-files are skipped, and only regular files are kept.
        if (!name.startsWith(QLatin1Char('.')) && matches.match(FileNameBytes::readable(name)).hasMatch() &&
            FileNameBytes::isFile(folder + QLatin1Char('/') + name))
            names << name;
    }
    // The raw names are sorted without regard to case, so "a.mp3" and "B.mp3" stay in alphabetical
    // order.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : names)
        m_sounds->addItem(FileNameBytes::readable(name), name);
    if (names.isEmpty())
        qCWarning(lcEditor) << "no sounds offered: nothing matches" << filter << "in" << folder;
}

void EntryEditor::fillSoundChoices()
{
    listSoundFiles(soundFolder(), QStringLiteral("mp3"));
    // After a refill the list points again at the sound the current path names.
    showSoundOfPath();
}

void EntryEditor::showSoundOfPath()
{
    const QString path = m_music->text();
    const QString inFolder = ProgramFolder::soundFolderName() + QLatin1Char('/');
    // With the sound folder name F, a path "F/bell.mp3" looks up "bell.mp3" among the item data. A
    // path outside F or not listed gives -1, and qMax turns that into 0, the prompt.
    const int listed = path.startsWith(inFolder) ? m_sounds->findData(path.mid(inFolder.size())) : -1;
    m_sounds->setCurrentIndex(qMax(listed, 0));
}

void EntryEditor::soundChosen(int index)
{
    // Picking the prompt leaves the path as it is; any other item rewrites it, and that in turn
    // re-selects the same item through showSoundOfPath.
    if (index > 0)
        // Kept relative to the program folder ("Sound/<file>"), so a timetable
        // moves with the program to another computer.
        m_music->setText(ProgramFolder::soundFolderName() + QLatin1Char('/') + m_sounds->itemData(index).toString());
}

void EntryEditor::browse()
{
    const QString chosen =
        m_services.boxes.chooseFile({FileRequest::Mode::Open, QStringLiteral("Cari Bunyi Bel"), soundFolder(),
                                     QStringLiteral("Music Files (*.wav *.wma *.cda *.mid *.midi *.mp3)")});
    // An empty result leaves the path unchanged; a chosen file outside the sound folder shows the
    // prompt in the list.
    if (chosen.isEmpty())
        return;
    m_music->setText(chosen);
}

void EntryEditor::play()
{
    const QString path = m_music->text();
    if (path.isEmpty()) {
        qCWarning(lcEditor) << "Play without a sound path";
        return;
    }
    // A sound from the list is kept relative to the program folder; it plays as a bell would.
    m_services.sound.play(m_services.folder.soundPath(path));
}
