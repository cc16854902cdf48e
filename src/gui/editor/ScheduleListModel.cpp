/*
 * Holds the listed BellEntry values as a flat four-column table of id, day, time and note; setRows
 * swaps the whole list in a single model reset.
 */
#include "ScheduleListModel.h"

ScheduleListModel::ScheduleListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScheduleListModel::setRows(QList<BellEntry> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ScheduleListModel::rowCount(const QModelIndex& parent) const
{
    // A view counts its rows in int; a list longer than that shows its first 2^31 - 1.
    return parent.isValid() ? 0 : int(qMin<qsizetype>(m_rows.size(), std::numeric_limits<int>::max()));
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const
{
    // Only the display role carries text.
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const BellEntry& entry = m_rows.at(index.row());
    switch (index.column()) {
    case 0:
        // An entry without a number shows "?".
        return entry.isNumbered() ? QString::number(entry.id) : QStringLiteral("?");
    case 1:
        return entry.day;
    case 2:
        return entry.time;
    case 3:
        return entry.note;
    default:
        return {};
    }
}

QVariant ScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Four headers for the four columns; sections outside 0..3 are rejected before indexing.
    static const char* const headers[] = {"id", "Hari", "Jam", "Keterangan"};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    return QString::fromLatin1(headers[section]);
}
