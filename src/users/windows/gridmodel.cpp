/*
 * Shows a run of a table's rows (GridRows) as a read-only Qt table model whose columns are the
 * run's fields under the given titles. The view grows the run at its end through canFetchMore and
 * fetchMore; the owner grows it at its start through fetchEarlier. reload and followCurrent place
 * the run around the table's current row. Each growth extends a copy of the run and swaps it in
 * only between beginInsertRows and endInsertRows, so the view never holds rows it was not told of.
 */
#include "users/windows/gridmodel.h"

namespace quorvex {

GridModel::GridModel(DataTable& table, QStringList fields, QStringList titles, QObject* parent)
    : QAbstractTableModel(parent), m_rows(table, std::move(fields)), m_titles(std::move(titles))
{}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A child index has no rows: the grid is flat.
    return parent.isValid() ? 0 : int(m_rows.rows().size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.fields().size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    // A row past the run yields an empty QVariant, and a column past a row's texts yields an empty
    // string through value().
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    return m_rows.rows()[std::size_t(index.row())].texts.value(index.column());
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // With fewer titles than fields, the extra columns get an empty title.
    return m_titles.value(section);
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_rows.mayExtend(true);
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // The new rows are read first, then announced where they landed.
    const int before = rowCount();
    // Extending a copy leaves m_rows untouched when nothing is added, so no insertion of zero rows
    // is announced. Example: 40 rows shown and 40 added gives inserted rows 40 to 79.
    GridRows probe = m_rows;
    const int added = probe.extend(true, kPage);
    if (added <= 0)
        return;
    beginInsertRows({}, before, before + added - 1);
    m_rows = std::move(probe);
    endInsertRows();
}

int GridModel::fetchEarlier()
{
    if (!m_rows.mayExtend(false))
        return 0;
    GridRows probe = m_rows;
    const int added = probe.extend(false, kPage);
    if (added <= 0)
        return 0;
    // Rows land at the start, so every shown row moves down by `added`; the returned count says
    // how far.
    beginInsertRows({}, 0, added - 1);
    m_rows = std::move(probe);
    endInsertRows();
    return added;
}

bool GridModel::reload()
{
    beginResetModel();
    // The reset makes views drop every index before the run is reread. With kPage 40 the arguments
    // are 10 and 40.
    const bool ok = m_rows.reload(kPage / 4, kPage);
    endResetModel();
    return ok;
}

bool GridModel::followCurrent()
{
    // Rows already shown are not read again: the grid only moves its selection.
    return m_rows.followCurrent() || reload();
}

bool GridModel::select(int row)
{
    return m_rows.select(row);
}

} // namespace quorvex
