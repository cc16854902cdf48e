#pragma once

#include "shell/Services.h"
#include "store/TimetableNames.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

// Which timetable the schedule tab edits: REGULER first, then the others by
// name, with "Baru" (empty or a copy of another), "Ganti nama" and "Hapus"
// (asking, with the count of its bells). The regular week can be neither
// renamed nor removed.
class TimetableSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TimetableSelector(Services& services, QWidget* parent = nullptr);

    QString current() const;
    // Reads the names afresh; the chosen timetable stays chosen while it exists, else REGULER.
    void reload();

    static QString removeQuestion(const QString& name, qsizetype entries);

signals:
    // Another timetable was chosen (by the user, or because the chosen one is gone).
    void chosen(const QString& name);

private:
    void fill(const QStringList& names, const QString& select);
    void updateCommands();
    void openNew();
    void openRename();
    // Makes a change of the names and shows select, or says why it was refused; false when refused.
    bool store(const std::function<TimetableNames::Problem(TimetableNames&)>& change, const QString& select);
    void removeCurrent();
    // The names as stored; an empty list when they cannot be read (said in a box).
    QStringList readNames();

    Services& m_services;
    QString m_current;
    QComboBox* m_names;
    QPushButton* m_new;
    QPushButton* m_rename;
    QPushButton* m_remove;
};
