#include "SettingsTabs.h"

ScheduleTab::ScheduleTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabJadwal"));
}
