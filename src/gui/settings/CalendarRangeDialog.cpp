/*
 * A dialog with two date fields, a timetable drop-down and a note, laid out in a grid above Save
 * and Cancel. Save runs accept, which builds a CalendarRange from the fields and hands it to the
 * caller's action; only a true answer closes the dialog. The id of the range shown is carried
 * unchanged into range(), and the dialog deletes itself once closed.
 */
#include "CalendarRangeDialog.h"

#include "editor/EditorSupport.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {
// Each date field shows day/month/year and pops up an Indonesian calendar that starts on Monday,
// like the month view.
QDateEdit* dateField(const QString& name, QDate date, QWidget* parent)
{
    auto* field = new QDateEdit(date, parent);
    field->setObjectName(name);
    field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    field->setCalendarPopup(true);
    field->calendarWidget()->setLocale(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    field->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    return field;
}
} // namespace

CalendarRangeDialog::CalendarRangeDialog(const QString& title, const CalendarRange& shown,
                                         const QStringList& timetables, Action action, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_action(std::move(action)), m_id(shown.id), m_first(dateField(QStringLiteral("dtMulai"), shown.first, this)),
      m_last(dateField(QStringLiteral("dtSampai"), shown.last, this)),
      m_timetable(EditorSupport::dropDown(QStringLiteral("cboJadwalRentang"), this)), m_note(new QLineEdit(this)),
      m_save(EditorSupport::button(QStringLiteral("&Simpan"), QStringLiteral("cmdSimpanRentang"), this)),
      m_cancel(EditorSupport::button(QStringLiteral("&Batal"), QStringLiteral("cmdBatalRentang"), this))
{
    setObjectName(QStringLiteral("dlgRentang"));
    setWindowTitle(title);
    // Callers make the dialog with new and open it without keeping the pointer; it frees itself
    // when accepted or rejected.
    setAttribute(Qt::WA_DeleteOnClose);
    // LIBUR comes first, then the given names in the order given.
    m_timetable->addItem(CalendarRange::kHoliday);
    m_timetable->addItems(timetables);
    // A range naming a timetable since removed still shows what it names.
    if (m_timetable->findText(shown.timetable) < 0)
        m_timetable->addItem(shown.timetable);
    // After the line above the shown timetable is always in the list, so findText gives a real
    // index here.
    m_timetable->setCurrentIndex(m_timetable->findText(shown.timetable));
    m_note->setObjectName(QStringLiteral("txtKeteranganRentang"));
    m_note->setText(shown.note);

    // A start moved past the end takes the end along: a one-day range is typed by its start alone.
    connect(m_first, &QDateEdit::dateChanged, this, [this](QDate first) {
        if (m_last->date() < first)
            m_last->setDate(first);
    });
    // As the default button, Save is pressed by Enter in any field.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CalendarRangeDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CalendarRangeDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Mulai tanggal"), this), 0, 0);
    grid->addWidget(m_first, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sampai tanggal"), this), 1, 0);
    grid->addWidget(m_last, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Jadwal"), this), 2, 0);
    grid->addWidget(m_timetable, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Keterangan"), this), 3, 0);
    grid->addWidget(m_note, 3, 1);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(m_save);
    commands->addWidget(m_cancel);
    grid->addLayout(commands, 4, 0, 1, 2);
    // The note field is at least twenty widths of "M" wide in its own font.
    m_note->setMinimumWidth(m_note->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
}

CalendarRange CalendarRangeDialog::range() const
{
    // Read from the fields at the moment of the call; the timetable is the drop-down's current
    // text.
    return {m_id, m_first->date(), m_last->date(), m_timetable->currentText(), m_note->text()};
}

void CalendarRangeDialog::accept()
{
    // On false the dialog stays open with what was typed; only QDialog::accept closes it and so
    // deletes it.
    if (!m_action(range()))
        return;
    QDialog::accept();
}
