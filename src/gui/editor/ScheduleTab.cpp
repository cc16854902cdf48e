#include "ScheduleTab.h"

#include "DayCopyFrame.h"
#include "EditorSupport.h"
#include "EntryEditor.h"
#include "platform/Clock.h"
#include "platform/LocaleInfo.h"
#include "ScheduleListModel.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "TimetableSelector.h"
#include "widgets/DesignFont.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int kAllDays = 0;
const QString kAllDaysText = QStringLiteral("SEMUA HARI");

QString countText(qint64 rows)
{
    return QStringLiteral("Jumlah : ") + QString::number(rows) + QStringLiteral(" Record");
}
} // namespace

ScheduleTab::ScheduleTab(Services& services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("TabJadwal"));
    setAttribute(Qt::WA_StyledBackground);                      // the window gives its pages their colour
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25)); // as the rest of the window
    build();
    {
        const QSignalBlocker quiet(m_filter);
        m_filter->addItem(kAllDaysText);
        m_filter->addItems(DayNames::all()); // index k is day number k
        m_filter->setCurrentIndex(kAllDays);
    }
    refreshList();
}

void ScheduleTab::build()
{
    m_timetables = new TimetableSelector(m_services, this);
    auto* filterLabel = new QLabel(QStringLiteral("Pilih Hari"), this);
    filterLabel->setObjectName(QStringLiteral("Label4"));
    m_filter = EditorSupport::dropDown(QStringLiteral("Combo1"), this);
    m_filter->setMinimumContentsLength(12);
    m_count = new QLabel(QStringLiteral("Record"), this);
    m_count->setObjectName(QStringLiteral("Label7"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_listArea = new QWidget(this);
    m_list = new QTreeView(m_listArea);
    m_list->setObjectName(QStringLiteral("LV"));
    m_rows = new ScheduleListModel(m_list);
    m_list->setModel(m_rows);
    m_list->setToolTip(QStringLiteral("Klik pada data yg akan diGanti / Hapus"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QFontMetrics metrics = m_list->fontMetrics();
    // Narrow fixed columns leave the description as much room as there is.
    m_list->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("0000")) + 14);
    m_list->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("SELASA")) + 16);
    m_list->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 18);
    m_list->header()->setStretchLastSection(true);

    auto* commands = new QWidget(m_listArea);
    commands->setObjectName(QStringLiteral("FrButton"));
    m_new = EditorSupport::button(QStringLiteral("&Baru"), QStringLiteral("Command5"), commands);
    m_change = EditorSupport::button(QStringLiteral("&Ganti"), QStringLiteral("Command6"), commands);
    m_change->setToolTip(QStringLiteral("Pilih data dulu"));
    m_copyCommand = EditorSupport::button(QStringLiteral("C&opy"), QStringLiteral("Command8"), commands);
    m_copyCommand->setToolTip(QStringLiteral("Pilih hari dulu"));
    m_delete = EditorSupport::button(QStringLiteral("&Hapus"), QStringLiteral("Command7"), commands);
    m_deleteAll = EditorSupport::button(QStringLiteral("Hapus &Semua"), QStringLiteral("Command1"), commands);
    auto* row = new QHBoxLayout(commands);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (QPushButton* command : {m_new, m_change, m_copyCommand, m_delete, m_deleteAll})
        row->addWidget(command);

    auto* listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(6);
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(commands);

    m_editor = new EntryEditor(m_services, this);
    m_copy = new DayCopyFrame(m_services, this);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(filterLabel);
    top->addWidget(m_filter);
    top->addStretch();
    top->addWidget(m_count);

    // The two frames lie in the list's place and cover it while they are open.
    auto* place = new QGridLayout;
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(m_listArea, 0, 0);
    place->addWidget(m_editor, 0, 0);
    place->addWidget(m_copy, 0, 0);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);
    page->addWidget(m_timetables);
    page->addLayout(top);
    page->addLayout(place, 1);

    // After the editor's last control, Tab goes on to the day filter.
    setTabOrder(m_editor->lastInTabOrder(), m_filter);

    connect(m_filter, &QComboBox::currentIndexChanged, this, &ScheduleTab::refreshList);
    connect(m_timetables, &TimetableSelector::chosen, this, &ScheduleTab::timetableChanged);
    m_filter->installEventFilter(this);
    m_list->installEventFilter(this);
    // Only a highlighted row is chosen: by a click, or by moving through the list with the keys. The
    // focus alone (Tab into the list) marks a row without highlighting it, and chooses nothing.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ScheduleTab::selectionChanged);
    connect(m_new, &QPushButton::clicked, m_editor, &EntryEditor::openNew);
    connect(m_change, &QPushButton::clicked, m_editor, &EntryEditor::openChange);
    connect(m_copyCommand, &QPushButton::clicked, this, [this] { m_copy->open(m_filter->currentIndex()); });
    connect(m_delete, &QPushButton::clicked, this, &ScheduleTab::deleteEntry);
    connect(m_deleteAll, &QPushButton::clicked, this, &ScheduleTab::deleteAllShown);
    connect(m_editor, &EntryEditor::saved, this, &ScheduleTab::refreshList);
    connect(m_copy, &DayCopyFrame::copied, this, &ScheduleTab::refreshList);
    connect(m_editor, &EntryEditor::shownChanged, this, &ScheduleTab::updateCover);
    connect(m_copy, &DayCopyFrame::shownChanged, this, &ScheduleTab::updateCover);
}

void ScheduleTab::updateCover()
{
    // Covered means out of reach: no click and no Tab lands on the list or its commands.
    const bool uncovered = m_editor->isHidden() && m_copy->isHidden();
    m_listArea->setVisible(uncovered);
    // An open frame saves into the timetable it was opened on.
    m_timetables->setEnabled(uncovered);
}

QString ScheduleTab::timetableName() const
{
    return m_timetables->current();
}

Timetable ScheduleTab::timetable()
{
    return m_services.connection.timetable(timetableName());
}

void ScheduleTab::timetableChanged(const QString& name)
{
    m_editor->setTimetable(name);
    m_copy->setTimetable(name);
    refreshList();
    emit timetableChosen(name);
}

void ScheduleTab::readAfresh()
{
    m_timetables->reload(); // a timetable gone with the old file: REGULER, listed by the reload
    refreshList();
}

void ScheduleTab::setRowCommandsEnabled(bool enabled)
{
    m_change->setEnabled(enabled);
    m_delete->setEnabled(enabled);
}

void ScheduleTab::refreshList()
{
    // The old rows go when the new ones come: one reset of the view, not two.
    setRowCommandsEnabled(false);
    const int index = m_filter->currentIndex();
    m_copyCommand->setEnabled(index != kAllDays);

    QList<BellEntry> rows;
    try {
        Timetable chosen = timetable();
        rows = index == kAllDays ? chosen.listAll() : chosen.listDay(m_filter->currentText());
        const qsizetype count = rows.size();
        m_rows->setRows(std::move(rows));
        m_count->setText(countText(count));
    } catch (const DatabaseError& error) {
        m_rows->setRows(std::move(rows)); // what was read stays; the count keeps its text
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
}

QModelIndex ScheduleTab::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.constFirst();
}

void ScheduleTab::selectionChanged()
{
    const QModelIndex index = selectedRow();
    if (!index.isValid()) {
        setRowCommandsEnabled(false);
        return;
    }
    rowChosen(index);
}

void ScheduleTab::rowChosen(const QModelIndex& index)
{
    setRowCommandsEnabled(true);
    const BellEntry& listed = m_rows->row(index.row());
    if (!listed.isNumbered()) {
        qCWarning(lcEditor) << "listed entry without a number:" << listed.day << listed.time << listed.note;
        return;
    }
    const qint64 id = listed.id;
    m_selectedId = id;
    m_editor->setSelectedId(id);
    try {
        const std::optional<BellEntry> entry = timetable().entry(id);
        if (!entry) {
            // Gone since the list was filled (a restore, another program): show what is there now.
            qCWarning(lcEditor) << "entry" << id << "no longer exists; list refreshed";
            refreshList();
            return;
        }
        m_selectedDescription = entry->note;
        m_editor->loadEntry(*entry);
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
}

void ScheduleTab::deleteEntry()
{
    if (!selectedRow().isValid())
        return;
    if (!m_services.boxes.confirm(QStringLiteral("Hapus data ") + m_selectedDescription + QStringLiteral(" ?")))
        return;
    try {
        timetable().remove(m_selectedId);
    } catch (const DatabaseError& error) {
        // Said, not swallowed; the refresh below shows what the database still holds.
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
    refreshList();
}

void ScheduleTab::deleteAllShown()
{
    const int index = m_filter->currentIndex();
    const QString shown = m_filter->currentText();
    if (!m_services.boxes.confirm(QStringLiteral("Anda yakin menghapus semua data pada ") + shown +
                                  QStringLiteral(" ?")))
        return;
    try {
        Timetable chosen = timetable();
        if (index == kAllDays)
            chosen.removeAll();
        else
            chosen.removeDay(shown);
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
    refreshList();
}

void ScheduleTab::selectToday()
{
    const QString today = m_services.locale.longDayName(m_services.clock.now().date().dayOfWeek());
    for (int i = 1; i < m_filter->count(); ++i) {
        if (m_filter->itemText(i).compare(today, Qt::CaseInsensitive) == 0) {
            m_filter->setCurrentIndex(i); // a different day refreshes the list
            return;
        }
    }
    qCWarning(lcEditor) << "today's name" << today << "is no stored day name; the day filter stays";
}

void ScheduleTab::fillSoundChoices()
{
    m_editor->fillSoundChoices();
}

void ScheduleTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    m_filter->setFocus(Qt::OtherFocusReason); // the window opens with the day filter at hand
}

bool ScheduleTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filter && event->type() == QEvent::FocusIn) {
        // Choosing another day is about to start: nothing is chosen in the list any more.
        m_list->clearSelection();
        setRowCommandsEnabled(false);
    } else if (watched == m_list && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Only on a highlighted row; a list that merely has the focus deletes nothing.
        if (m_delete->isEnabled() && selectedRow().isValid())
            m_delete->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
