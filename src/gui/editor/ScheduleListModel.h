#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <array>

class QueryResult;

// The rows of the schedule list: id, day, time and description of each
// listed entry, as the listing returned them. Plain texts, so that a week of
// ten thousand entries is listed at once.
class ScheduleListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Row = std::array<QString, 4>;

    explicit ScheduleListModel(QObject* parent = nullptr);

    // Replaces every row.
    void setRows(QVector<Row> rows);
    const Row& row(int index) const { return m_rows.at(index); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<Row> m_rows;
};
