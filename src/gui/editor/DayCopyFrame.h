#pragma once

#include "shell/Services.h"
#include "store/CalendarRange.h"

#include <QGroupBox>

class QComboBox;
class QLabel;
class QPushButton;

// The frame "Copy Jadwal" (FrCopy) over the schedule list: adds every entry
// of one day to another day. It never removes or changes an entry.
class DayCopyFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit DayCopyFrame(Services& services, QWidget* parent = nullptr);

    // "C&opy" with the day filter on filterIndex (1..7): source that day, target the next.
    void open(int filterIndex);
    // "&Copy": asks, then copies; the frame closes after either answer.
    void copy();
    // "&Batal".
    void cancel() { setShown(false); }
    // The timetable the saves go into (REGULER unless told).
    void setTimetable(const QString& name) { m_timetable = name; }

signals:
    // Entries were added.
    void copied();
    // The frame was shown or hidden.
    void shownChanged();

private:
    void setShown(bool shown);
    void fillDays(QComboBox* list, int selected);
    // False when a statement failed (reported).
    bool copyEntries(const QString& source, const QString& target, int targetNumber);

    Services& m_services;
    QString m_timetable = CalendarRange::kRegular;
    QComboBox* m_source;
    QComboBox* m_target;
    QLabel* m_targetNumber;
    QPushButton* m_copy;
    QPushButton* m_cancel;
};
