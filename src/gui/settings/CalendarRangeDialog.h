#pragma once

#include "store/CalendarRange.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// A range of the calendar to add or change: start date, end date, the
// timetable its days ring (or LIBUR) and a note. "&Simpan" hands the range
// to the caller's action; a refusal is said there and the dialog stays open
// with everything typed kept.
class CalendarRangeDialog : public QDialog
{
    Q_OBJECT
public:
    // True when stored; false when refused (the action said why).
    using Action = std::function<bool(const CalendarRange& range)>;

    // timetables: the names there are (REGULER first); LIBUR is offered before them.
    CalendarRangeDialog(const QString& title, const CalendarRange& shown, const QStringList& timetables, Action action,
                        QWidget* parent);

    // The range as the fields hold it (the id of the range shown).
    CalendarRange range() const;

    QDateEdit* firstField() const { return m_first; }
    QDateEdit* lastField() const { return m_last; }
    QComboBox* timetableField() const { return m_timetable; }
    QLineEdit* noteField() const { return m_note; }

    void accept() override;

private:
    Action m_action;
    qint64 m_id;
    QDateEdit* m_first;
    QDateEdit* m_last;
    QComboBox* m_timetable;
    QLineEdit* m_note;
    QPushButton* m_save;
    QPushButton* m_cancel;
};
