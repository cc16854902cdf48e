#pragma once

#include "store/BellEntry.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the schedule list: id, day, time and description of each
// listed entry, as the listing returned them. Plain values, so that a week of
// ten thousand entries is listed at once.
class ScheduleListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ScheduleListModel(QObject* parent = nullptr);

    // Replaces every row.
    void setRows(QList<BellEntry> rows);
    const BellEntry& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<BellEntry> m_rows;
};
