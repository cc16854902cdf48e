#pragma once

#include "shell/Services.h"

#include <QWidget>

class DayCopyFrame;
class EntryEditor;
class QComboBox;
class QLabel;
class QPushButton;
class QModelIndex;
class QTreeView;
class ScheduleListModel;
class Timetable;
class TimetableSelector;

// Tab "Jadwal": the timetable being edited, the day filter, the list of the
// chosen day's entries (or all of them) with its count, and the commands to
// add, change, copy and delete. The entry editor and the day copy open over
// the list; the filter stays usable, the timetable stays as it is until they close.
class ScheduleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTab(Services& services, QWidget* parent = nullptr);

    // Rebuilds the list and the count line from the day filter.
    void refreshList();
    // The window became active: today's day in the filter (by the regional
    // day name, without regard to case), and the sound choices afresh.
    void selectToday();
    void fillSoundChoices();
    // The file changed under the window (a restore, another program): names and list read anew.
    void readAfresh();

    // The timetable the list, the editor and the day copy work on.
    QString timetableName() const;

    QComboBox* dayFilter() const { return m_filter; }
    QTreeView* list() const { return m_list; }
    EntryEditor* editor() const { return m_editor; }
    DayCopyFrame* copyFrame() const { return m_copy; }
    TimetableSelector* timetableSelector() const { return m_timetables; }

signals:
    // Another timetable was chosen for editing.
    void timetableChosen(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // The highlighted row, or an invalid index when none is.
    QModelIndex selectedRow() const;
    void selectionChanged();
    void rowChosen(const QModelIndex& index);
    void deleteEntry();
    void deleteAllShown();
    void setRowCommandsEnabled(bool enabled);
    void updateCover();
    void timetableChanged(const QString& name);
    // The chosen timetable of the open connection; throws DatabaseError.
    Timetable timetable();

    Services& m_services;
    qint64 m_selectedId = 0;
    bool m_shownBefore = false;
    QString m_selectedDescription;

    TimetableSelector* m_timetables;
    QComboBox* m_filter;
    QLabel* m_count;
    QWidget* m_listArea;
    QTreeView* m_list;
    ScheduleListModel* m_rows;
    QPushButton* m_new;
    QPushButton* m_change;
    QPushButton* m_copyCommand;
    QPushButton* m_delete;
    QPushButton* m_deleteAll;
    EntryEditor* m_editor;
    DayCopyFrame* m_copy;
};
