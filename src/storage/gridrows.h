#pragma once

#include "storage/datatable.h"

#include <QStringList>

#include <vector>

namespace quorvex {

// The rows a grid shows of a table: a run of rows around the table's current row, read a few at
// a time in the table's order, so that a grid over a hundred thousand patients reads only what it
// shows. The grid grows the run at either end as the user scrolls; a click makes a row current.
class GridRows
{
public:
    GridRows(DataTable& table, QStringList fields);

    const QStringList& fields() const { return m_fields; }
    const std::vector<DataTable::GridRow>& rows() const { return m_rows; }
    // The current row's place in the run; -1 when the table has none (or it is not loaded).
    int currentIndex() const { return m_current; }

    // The run around the current row: up to `before` rows before it, then it and up to `after`
    // rows after it (from the first row when there is no current row). An inactive table shows
    // nothing. False on a failure (the table's lastError says why).
    bool reload(int before, int after);
    // Rows past the last (or before the first) loaded one; the number added, -1 on a failure.
    int extend(bool forward, int count);
    // Whether rows may follow the last loaded one, or precede the first.
    bool mayExtend(bool forward) const { return forward ? m_moreAfter : m_moreBefore; }
    // Makes the row at `index` the table's current row.
    bool select(int index);
    // The table's current row, moved elsewhere (a search), found again in the run without reading
    // the table; false when it lies outside the run (reload() then reads the run around it).
    bool followCurrent();
    // Forgets the rows (the table was closed).
    void clear();

private:
    void findCurrent();

    DataTable* m_table;
    QStringList m_fields;
    std::vector<DataTable::GridRow> m_rows;
    int m_current = -1;
    bool m_moreBefore = false;
    bool m_moreAfter = false;
};

} // namespace quorvex
