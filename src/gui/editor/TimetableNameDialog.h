#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Asks for a timetable's name: a new one (empty, or holding a copy of another
// timetable) or a new name for one. Typed letters become capitals, as names
// are stored. "&Simpan" hands the name to the caller's action; a refusal is
// said by the action and the dialog stays open with the name kept.
class TimetableNameDialog : public QDialog
{
    Q_OBJECT
public:
    // True when done; false when refused (the action said why) and the dialog stays open.
    using Action = std::function<bool(const QString& name, const QString& copyOf)>;

    // A new timetable: copies offers the timetables whose entries it may start with.
    static TimetableNameDialog* forNew(const QStringList& copies, Action action, QWidget* parent);
    // Another name for `current`.
    static TimetableNameDialog* forRename(const QString& current, Action action, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    // Empty when the new timetable starts empty.
    QString copyOf() const;

    void accept() override;

private:
    TimetableNameDialog(const QString& title, Action action, QWidget* parent);

    Action m_action;
    QLineEdit* m_name;
    QRadioButton* m_empty = nullptr;
    QRadioButton* m_copy = nullptr;
    QComboBox* m_copySource = nullptr;
    QPushButton* m_save;
    QPushButton* m_cancel;
};
