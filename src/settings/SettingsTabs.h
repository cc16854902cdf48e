#pragma once

#include <QWidget>

// The place of the settings window's schedule tab. The schedule editor lands
// in this class with its own work; until then it holds only what already acts.

// Tab "Jadwal": the day filter, the schedule list and its editors.
class ScheduleTab : public QWidget
{
    Q_OBJECT
public:
    explicit ScheduleTab(QWidget* parent = nullptr);
};
