/*
 * A group box that copies one day's bell entries onto another day of the timetable in m_timetable.
 * open fills both day lists, with the source one day before the target, and shows the frame. copy
 * checks that a target is chosen and asks for confirmation. copyEntries then reads the source day
 * and inserts each entry under the target's name and number. The hidden label holds the target's
 * number and is kept in step with the target list's index. setShown emits shownChanged only when
 * the visibility actually changes.
 */
#include "DayCopyFrame.h"

#include "EditorSupport.h"
#include "store/DatabaseError.h"
#include "store/DayNames.h"
#include "store/ScheduleConnection.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

DayCopyFrame::DayCopyFrame(Services& services, QWidget* parent)
    : QGroupBox(QStringLiteral("Copy Jadwal"), parent), m_services(services),
      m_source(EditorSupport::dropDown(QStringLiteral("Combo2"), this)),
      m_target(EditorSupport::dropDown(QStringLiteral("Combo3"), this)),
      m_targetNumber(new QLabel(QStringLiteral("1"), this)),
      m_copy(EditorSupport::button(QStringLiteral("&Copy"), QStringLiteral("Command10"), this)),
      m_cancel(EditorSupport::button(QStringLiteral("&Batal"), QStringLiteral("Command13"), this))
{
    setObjectName(QStringLiteral("FrCopy"));
    m_targetNumber->setObjectName(QStringLiteral("Label9"));
    m_targetNumber->hide(); // the target's day number, never shown

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 22, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Dari hari :"), this), 0, 0);
    grid->addWidget(m_source, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ke hari :"), this), 1, 0);
    grid->addWidget(m_target, 1, 1);
    auto* commands = new QHBoxLayout;
    commands->setSpacing(6);
    commands->addStretch();
    commands->addWidget(m_copy);
    commands->addWidget(m_cancel);
    grid->addLayout(commands, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);

    // A target chosen, by the user or by opening the frame, gives the copies their day number.
    connect(m_target, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A list that is emptied or reset to no choice reports -1, and the previous number is
        // kept.
        if (index >= 0)
            m_targetNumber->setText(QString::number(index + 1));
    });
    connect(m_copy, &QPushButton::clicked, this, &DayCopyFrame::copy);
    connect(m_cancel, &QPushButton::clicked, this, &DayCopyFrame::cancel);
    hide();
}

void DayCopyFrame::setShown(bool shown)
{
    // When the frame is already in the wanted state, nothing changes and no signal is sent.
    if (isHidden() == !shown)
        return;
    setVisible(shown);
    emit shownChanged();
}

void DayCopyFrame::fillDays(QComboBox* list, int selected)
{
    {
        const QSignalBlocker quiet(list); // filling alone chooses nothing
        list->clear();
        list->addItems(DayNames::all());
        // Setting -1 while signals are blocked makes the later selection a real change, so
        // currentIndexChanged fires even when the same day is chosen again.
        list->setCurrentIndex(-1);
    }
    // Past the last day (MINGGU has no next day) nothing is selected.
    list->setCurrentIndex(selected < list->count() ? selected : -1);
}

void DayCopyFrame::open(int filterIndex)
{
    // A filterIndex of 0 gives the source -1, which leaves it with no choice, while the target
    // starts on the first day.
    fillDays(m_source, filterIndex - 1);
    fillDays(m_target, filterIndex);
    setShown(true);
    m_source->setFocus(Qt::OtherFocusReason);
}

void DayCopyFrame::copy()
{
    // With no target the copies would get no day; ask for one first.
    if (m_target->currentIndex() < 0) {
        m_services.boxes.information(QStringLiteral("Silahkan tentukan Hari !"));
        m_target->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString source = m_source->currentText();
    const QString target = m_target->currentText();
    if (m_services.boxes.confirm(QStringLiteral("Copy jadwal dari ") + source + QStringLiteral(" ke ") + target +
                                 QStringLiteral(" ?"))) {
        // copyEntries has already shown the database error.
        if (!copyEntries(source, target, m_targetNumber->text().toInt()))
            return; // the frame stays open
        emit copied();
    }
    // Both a finished copy and a declined confirmation close the frame.
    setShown(false);
}

bool DayCopyFrame::copyEntries(const QString& source, const QString& target, int targetNumber)
{
    InsertOutcome outcome;
    try {
        Timetable timetable = m_services.connection.timetable(m_timetable);
        // The listing is read whole before the first insert: copying a day onto itself copies each entry once.
        QVector<BellEntry> copies;
        for (const BellEntry& entry : timetable.listDay(source))
            copies.append({target, entry.time, entry.sound, entry.note, targetNumber});
        // A failure returned by addEach and a thrown DatabaseError both end up in outcome.failure
        // and are reported once below.
        outcome = timetable.addEach(copies);
    } catch (const DatabaseError& error) {
        outcome.failure = error;
    }
    if (outcome.failure) {
        EditorSupport::reportDatabaseError(m_services.boxes, *outcome.failure);
        return false;
    }
    return true;
}
