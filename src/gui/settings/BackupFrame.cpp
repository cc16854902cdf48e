/*
 * Builds the "Cetak / Backup / Restore" group box with three coloured buttons and connects each
 * click to a helper object made fresh from the shared Services, so nothing is kept between clicks.
 * Printing asks the timetable callback at the moment of the click, so the printout follows
 * whatever is chosen then.
 */
#include "BackupFrame.h"

#include "ColouredButton.h"
#include "DesignPlace.h"
#include "ScheduleBackup.h"
#include "SchedulePrintout.h"
#include "ScheduleRestore.h"

#include <QPushButton>

BackupFrame::BackupFrame(Services& services, QWidget* parent)
    : QGroupBox(QStringLiteral("Cetak / Backup / Restore"), parent), m_services(services)
{
    setObjectName(QStringLiteral("FrBackup"));
    setStyleSheet(designFontRule());
    m_printButton = colouredButton(this, "Command14", QStringLiteral("&Cetak"), QColor(128, 255, 255),
                                   designPlace(300, 540, 1455, 465));
    m_backupButton = colouredButton(this, "Command11", QStringLiteral("&Backup"), QColor(255, 255, 128),
                                    designPlace(2160, 540, 1455, 465));
    m_restoreButton = colouredButton(this, "Command12", QStringLiteral("&Restore"), QColor(255, 128, 128),
                                     designPlace(3900, 540, 1455, 465));
    connect(m_printButton, &QPushButton::clicked, this, &BackupFrame::printSchedule);
    connect(m_backupButton, &QPushButton::clicked, this, &BackupFrame::backup);
    connect(m_restoreButton, &QPushButton::clicked, this, &BackupFrame::restore);
}

void BackupFrame::printSchedule()
{
    // An empty std::function tests false, so an unset callback falls back to the one-argument
    // SchedulePrintout and its own choice of timetable.
    if (m_printedTimetable)
        SchedulePrintout(m_services, m_printedTimetable()).print();
    else
        SchedulePrintout(m_services).print();
}

void BackupFrame::backup()
{
    // A new ScheduleBackup for each click, run at once on this thread.
    ScheduleBackup(m_services).run();
}

void BackupFrame::restore()
{
    ScheduleRestore(m_services).run();
}
