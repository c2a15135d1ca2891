#pragma once

#include "storage/gridrows.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace quorvex {

// A read-only grid over a run of a table's rows (GridRows): the columns are the run's fields under
// their titles. The run grows at the end as the view asks for more; growing at the start is asked
// by the view's owner when it scrolls to the top.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Rows read at a time.
    static constexpr int kPage = 40;

    GridModel(DataTable& table, QStringList fields, QStringList titles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The run around the table's current row, read again; false on a failure.
    bool reload();
    // Rows before the first shown; the number added.
    int fetchEarlier();
    // The table's current row in the grid, or -1.
    int currentRow() const { return m_rows.currentIndex(); }
    // Makes the grid's row the table's current row.
    bool select(int row);
    // The table's current row found again among the rows shown, or, when it lies elsewhere, the
    // run around it read again; false on a failure.
    bool followCurrent();

private:
    GridRows m_rows;
    QStringList m_titles;
};

} // namespace quorvex
