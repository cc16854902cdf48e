/*
 * Keeps the drop-down of timetable names in step with the store and reports which timetable is
 * edited. Every programmatic change of the list goes through fill, which rebuilds the items with
 * signals blocked, picks the wanted name or falls back to the first item, and emits chosen only
 * when the name really differs; the user's own picks go through the currentIndexChanged handler
 * instead. New and rename open a TimetableNameDialog whose action runs the change through store,
 * which reports a refusal or database error in a box and on success refills the list showing the
 * new name.
 */
#include "TimetableSelector.h"

#include "EditorSupport.h"
#include "store/CalendarRange.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "store/TimetableNames.h"
#include "TimetableNameDialog.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

TimetableSelector::TimetableSelector(Services& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_current(CalendarRange::kRegular),
      m_names(EditorSupport::dropDown(QStringLiteral("cboJadwal"), this)),
      m_new(EditorSupport::button(QStringLiteral("Baru"), QStringLiteral("cmdJadwalBaru"), this)),
      m_rename(EditorSupport::button(QStringLiteral("Ganti nama"), QStringLiteral("cmdJadwalGantiNama"), this)),
      m_remove(EditorSupport::button(QStringLiteral("Hapus"), QStringLiteral("cmdJadwalHapus"), this))
{
    setObjectName(QStringLiteral("FrJadwal"));
    m_names->setMinimumContentsLength(10);
    m_names->setToolTip(QStringLiteral("Jadwal yang sedang diatur"));
    auto* label = new QLabel(QStringLiteral("Jadwal"), this);
    label->setObjectName(QStringLiteral("lblJadwal"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(label);
    row->addSpacing(4);
    row->addWidget(m_names, 1);
    for (QPushButton* command : {m_new, m_rename, m_remove})
        row->addWidget(command);

    // Only the user's picks reach here, since fill blocks the box's signals; each change of index
    // updates m_current and the commands and emits chosen.
    connect(m_names, &QComboBox::currentIndexChanged, this, [this] {
        m_current = m_names->currentText();
        updateCommands();
        emit chosen(m_current);
    });
    connect(m_new, &QPushButton::clicked, this, &TimetableSelector::openNew);
    connect(m_rename, &QPushButton::clicked, this, &TimetableSelector::openRename);
    connect(m_remove, &QPushButton::clicked, this, &TimetableSelector::removeCurrent);
    fill(readNames(), m_current);
}

QString TimetableSelector::current() const
{
    return m_current;
}

QString TimetableSelector::removeQuestion(const QString& name, qsizetype entries)
{
    // For a timetable UJIAN with 12 entries this gives "Hapus jadwal UJIAN beserta 12 bel?".
    return QStringLiteral("Hapus jadwal %1 beserta %2 bel?").arg(name).arg(entries);
}

QStringList TimetableSelector::readNames()
{
    try {
        return m_services.connection.timetableNames().list();
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
        return {};
    }
}

void TimetableSelector::reload()
{
    fill(readNames(), m_current);
}

void TimetableSelector::fill(const QStringList& names, const QString& select)
{
    // Kept so chosen is sent only when the refill really changed the timetable.
    const QString before = m_current;
    {
        const QSignalBlocker quiet(m_names); // filling alone chooses nothing
        m_names->clear();
        // The regular week is there even when the names cannot be read.
        m_names->addItems(names.isEmpty() ? QStringList{CalendarRange::kRegular} : names);
        // findText matches the exact text with case; a name that is gone gives -1, and the first
        // item is chosen instead.
        const int index = m_names->findText(select);
        m_names->setCurrentIndex(index < 0 ? 0 : index);
    }
    // Read after the blocker ends, so m_current is what the box shows even when select was
    // missing.
    m_current = m_names->currentText();
    updateCommands();
    if (m_current != before)
        emit chosen(m_current);
}

void TimetableSelector::updateCommands()
{
    // Compared with m_current, so both commands are off whenever the regular week is shown.
    const bool regular = m_current == CalendarRange::kRegular;
    m_rename->setEnabled(!regular);
    m_remove->setEnabled(!regular);
}

void TimetableSelector::openNew()
{
    QStringList names;
    // The copy sources are the names as the drop-down shows them now, the regular week included,
    // not read again from the store.
    for (int i = 0; i < m_names->count(); ++i)
        names << m_names->itemText(i);
    auto* dialog = TimetableNameDialog::forNew(
        names,
        [this](const QString& typed, const QString& copyOf) {
            // Normalized once, so the name stored and the name selected afterwards are the same
            // string.
            const QString name = TimetableNames::normalized(typed);
            return store([&](TimetableNames& timetables) { return timetables.create(name, copyOf); }, name);
        },
        this);
    // open() returns at once; the action runs later from the dialog's accept and uses this, the
    // selector that owns the dialog.
    dialog->open();
}

bool TimetableSelector::store(const std::function<TimetableNames::Problem(TimetableNames&)>& change,
                              const QString& select)
{
    try {
        TimetableNames names = m_services.connection.timetableNames();
        const TimetableNames::Problem problem = change(names);
        // A refusal is shown with the store's own text and false keeps the dialog open for another
        // name.
        if (problem != TimetableNames::Problem::None) {
            m_services.boxes.information(TimetableNames::text(problem));
            return false;
        }
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
        return false;
    }
    fill(readNames(), select); // the timetable named is the one edited next
    return true;
}

void TimetableSelector::openRename()
{
    // Captured by value, so the rename acts on the timetable chosen when the dialog opened.
    const QString from = m_current;
    auto* dialog = TimetableNameDialog::forRename(
        from,
        [this, from](const QString& typed, const QString&) {
            const QString to = TimetableNames::normalized(typed);
            // Compared after normalizing, so a typed name that normalizes to the current one
            // closes the dialog without a store call.
            if (to == from)
                return true; // nothing to change
            return store([&](TimetableNames& timetables) { return timetables.rename(from, to); }, to);
        },
        this);
    dialog->open();
}

void TimetableSelector::removeCurrent()
{
    const QString name = m_current;
    // Same rule as the disabled commands in updateCommands, held here as well.
    if (name == CalendarRange::kRegular)
        return;
    try {
        TimetableNames names = m_services.connection.timetableNames();
        // Losing a timetable by a slip loses every bell typed into it: No is the default.
        if (!m_services.boxes.confirm(removeQuestion(name, names.entryCount(name)), BoxAnswer::No))
            return;
        const TimetableNames::Problem problem = names.remove(name);
        if (problem != TimetableNames::Problem::None)
            m_services.boxes.information(TimetableNames::text(problem));
    } catch (const DatabaseError& error) {
        EditorSupport::reportDatabaseError(m_services.boxes, error);
    }
    // Also runs after a refusal, a No or an error; then the name still exists, stays chosen, and
    // no signal is sent.
    fill(readNames(), name); // gone: REGULER is chosen
}
