/*
 * Keeps a run of a DataTable's rows around its current row, read through gridRows in the table's
 * order, and tracks which loaded row is current and whether the table holds rows past either end.
 * reload() rebuilds the run from the current position, and extend() grows one end from the
 * position of the first or last loaded row. Both finish with findCurrent(), which looks for the
 * table's current key in the run. select() moves the table first and records the index only when
 * that move succeeds.
 */
#include "storage/gridrows.h"

#include <algorithm>

namespace quorvex {

namespace {

// Turns a loaded row back into a table position, so that extend() can continue reading from the
// edge of the run.
DataTable::RowPosition positionOf(const DataTable::GridRow& row)
{
    DataTable::RowPosition p;
    p.sortValue = row.sortValue;
    p.key = row.key;
    return p;
}

} // namespace

GridRows::GridRows(DataTable& table, QStringList fields) : m_table(&table), m_fields(std::move(fields)) {}

void GridRows::clear()
{
    m_rows.clear();
    m_current = -1;
    m_moreBefore = m_moreAfter = false;
}

bool GridRows::reload(int before, int after)
{
    // The run is emptied even for an inactive table, so that case returns true with no rows.
    clear();
    if (!m_table->isActive())
        return true;
    const std::optional<DataTable::RowPosition> current = m_table->currentPosition(true);
    std::vector<DataTable::GridRow> earlier;
    // Earlier rows are read only when there is a current row; without one, the forward read below
    // starts at the table's first row.
    if (current && before > 0) {
        DataTable::RowPosition p = *current;
        // The current row is left out of the backward read because the forward read includes it.
        p.inclusive = false;
        // One row more than asked shows whether more precede: with before = 3, four rows back set
        // m_moreBefore, and the run is trimmed to three.
        if (!m_table->gridRows(m_fields, p, false, before + 1, earlier))
            return false;
    }
    // The current row and those after it; one more than asked tells whether more follow.
    std::vector<DataTable::GridRow> later;
    if (!m_table->gridRows(m_fields, current, true, after + 2, later))
        return false;
    m_moreBefore = int(earlier.size()) > before;
    if (m_moreBefore)
        earlier.resize(std::size_t(before));
    // With after = 5, seven rows are asked; seven back means more follow, and the run keeps six
    // (the current row and five after it).
    m_moreAfter = int(later.size()) > after + 1;
    if (m_moreAfter)
        later.resize(std::size_t(after + 1));
    // The backward read gives nearest first, so it is reversed to put the run in table order ahead
    // of the later rows.
    m_rows.assign(earlier.rbegin(), earlier.rend());
    m_rows.insert(m_rows.end(), std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()));
    findCurrent();
    return true;
}

int GridRows::extend(bool forward, int count)
{
    // An inactive table or a count of zero or less adds nothing and returns 0, not -1.
    if (!m_table->isActive() || count <= 0)
        return 0;
    std::vector<DataTable::GridRow> more;
    std::optional<DataTable::RowPosition> from;
    // With an empty run, `from` stays empty, so the read starts at the table's first (or last)
    // row.
    if (!m_rows.empty())
        from = positionOf(forward ? m_rows.back() : m_rows.front());
    if (!m_table->gridRows(m_fields, from, forward, count + 1, more))
        return -1;
    const bool beyond = int(more.size()) > count;
    if (beyond)
        more.resize(std::size_t(count));
    if (forward) {
        m_moreAfter = beyond;
        m_rows.insert(m_rows.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    } else {
        m_moreBefore = beyond;
        // Backward rows arrive nearest first and go in front reversed; every index shifts, so
        // findCurrent() below works out the current index again.
        m_rows.insert(m_rows.begin(), std::make_move_iterator(more.rbegin()),
                      std::make_move_iterator(more.rend()));
    }
    findCurrent();
    return int(more.size());
}

bool GridRows::select(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return false;
    // A key the table no longer finds leaves m_current as it was and returns false.
    if (m_table->moveToKey(m_rows[std::size_t(index)].key) != DataTable::Lookup::Found)
        return false;
    m_current = index;
    return true;
}

bool GridRows::followCurrent()
{
    findCurrent();
    return m_current >= 0;
}

void GridRows::findCurrent()
{
    // Linear search of the run; -1 when the table has no current row or its key is not loaded.
    m_current = -1;
    if (!m_table->hasCurrent())
        return;
    const qint64 key = m_table->currentKey();
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [key](const DataTable::GridRow& r) { return r.key == key; });
    if (it != m_rows.end())
        m_current = int(it - m_rows.begin());
}

} // namespace quorvex
