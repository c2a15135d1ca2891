#pragma once

#include "storage/keysetpage.h"
#include "storage/storagefailure.h"

#include <QAbstractTableModel>
#include <QString>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quorvex {

// A column of a registry grid: its title, the row's text shown in it, and its width in pixels
// (kTitleWidth: as wide as its title; kViewWidth: the view's default). The last column of a grid
// takes the width that remains.
inline constexpr int kTitleWidth = -1;
inline constexpr int kViewWidth = 0;

template <typename Row>
struct ListColumn
{
    const char* title;
    QString (*text)(const Row&);
    int width;
};

// A read-only grid over a run of rows read a page at a time in the table's order, so that a grid
// over a hundred thousand rows reads only what it shows. The run grows at the end as the view asks
// for more (canFetchMore/fetchMore) and at the start when the view's owner scrolls to the top
// (fetchEarlier). The model holds no selection: which row is current is the view's. A Row has `id`
// (with `value`) and `key` (where it stands in the order).
template <typename Row>
class PagedListModel : public QAbstractTableModel
{
public:
    // Rows read at a time; rows read before the current one when the run is read around it.
    static constexpr int kPage = 40;
    static constexpr int kBefore = kPage / 4;

    PagedListModel(std::span<const ListColumn<Row>> columns, QObject* parent)
        : QAbstractTableModel(parent), m_columns(columns)
    {}

    std::span<const ListColumn<Row>> columns() const { return m_columns; }
    const std::vector<Row>& rows() const { return m_rows; }
    // The row at `index`; none outside the run.
    const Row* row(int index) const
    {
        return index >= 0 && index < int(m_rows.size()) ? &m_rows[std::size_t(index)] : nullptr;
    }
    // The index of the row of that key in the run; -1 when it is not loaded.
    int indexOf(qint64 id) const
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].id.value == id)
                return int(i);
        }
        return -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        const Row* r = row(index.row());
        if (role != Qt::DisplayRole || !r || index.column() < 0 || index.column() >= columnCount())
            return {};
        return m_columns[std::size_t(index.column())].text(*r);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
            section >= columnCount())
            return QAbstractTableModel::headerData(section, orientation, role);
        return QString::fromUtf8(m_columns[std::size_t(section)].title);
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_moreAfter; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !m_moreAfter || m_rows.empty())
            return;
        // The new rows are read first, then announced where they land.
        const auto page = read(PageRequest{m_rows.back().key, true, false, kPage});
        if (!page)
            return;
        const std::vector<Row>& more = page.value().rows;
        m_moreAfter = page.value().moreAfter;
        if (more.empty())
            return;
        const int first = rowCount();
        beginInsertRows({}, first, first + int(more.size()) - 1);
        m_rows.insert(m_rows.end(), more.begin(), more.end());
        endInsertRows();
    }
    // Rows before the first shown; the number added.
    int fetchEarlier()
    {
        if (!m_moreBefore || m_rows.empty())
            return 0;
        const auto page = read(PageRequest{m_rows.front().key, false, false, kPage});
        if (!page)
            return 0;
        const std::vector<Row>& more = page.value().rows;
        m_moreBefore = page.value().moreBefore;
        if (more.empty())
            return 0;
        beginInsertRows({}, 0, int(more.size()) - 1);
        m_rows.insert(m_rows.begin(), more.begin(), more.end());
        endInsertRows();
        return int(more.size());
    }

    // The run read again around the row at `at` (up to kBefore rows before it, then it and kPage
    // rows after it), from the first row without it; the index of the row at `at` in the run, -1
    // when it is gone (or there is none). Nothing is shown on a failure.
    ResultOf<int, StorageFailure> reloadAround(const std::optional<RowKey>& at)
    {
        std::vector<Row> rows;
        bool moreBefore = false;
        int current = -1;
        if (at) {
            const auto earlier = read(PageRequest{at, false, false, kBefore});
            if (!earlier) {
                clear();
                return earlier.status();
            }
            rows = earlier.value().rows;
            moreBefore = earlier.value().moreBefore;
        }
        const auto later = read(PageRequest{at, true, true, kPage + 1});
        if (!later) {
            clear();
            return later.status();
        }
        const std::vector<Row>& after = later.value().rows;
        if (at && !after.empty() && after.front().key.id == at->id)
            current = int(rows.size());
        rows.insert(rows.end(), after.begin(), after.end());
        show(std::move(rows), moreBefore, later.value().moreAfter);
        return current;
    }
    // Shows nothing.
    void clear() { show({}, false, false); }

protected:
    // A page of the rows that way from request.from (from the first without it).
    virtual ResultOf<Page<Row>, StorageFailure> read(const PageRequest& request) = 0;

    void show(std::vector<Row> rows, bool moreBefore, bool moreAfter)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_moreBefore = moreBefore;
        m_moreAfter = moreAfter;
        endResetModel();
    }
    bool moreBefore() const { return m_moreBefore; }
    bool moreAfter() const { return m_moreAfter; }

private:
    std::span<const ListColumn<Row>> m_columns;
    std::vector<Row> m_rows;
    bool m_moreBefore = false;
    bool m_moreAfter = false;
};

// A grid whose rows are ordered by a name the user searches by its beginning (the patients', the
// users'), the name being the row's sort value.
template <typename Row>
class NamedListModel : public PagedListModel<Row>
{
public:
    using PagedListModel<Row>::PagedListModel;

    // The first row, in name order, whose name begins with `prefix`; -1 (and nothing changes) when
    // none does. The database is asked where that row stands at every search (one row, through the
    // order's index), so that a patient another workstation has just added is found; only when
    // the row lies outside the run is the run around it read.
    ResultOf<int, StorageFailure> showMatch(const QString& prefix)
    {
        const auto first = firstMatch(prefix);
        if (!first)
            return first.status();
        if (!first.value())
            return -1;
        if (const int known = this->indexOf(first.value()->id); known >= 0)
            return known;
        auto page = find(prefix, PagedListModel<Row>::kPage + PagedListModel<Row>::kBefore + 1);
        if (!page)
            return page.status();
        if (page.value().match < 0)
            return -1;
        this->show(std::move(page.value().rows), page.value().moreBefore, page.value().moreAfter);
        return page.value().match;
    }

protected:
    // Where the first row whose name begins with `prefix` stands; none when no name begins so.
    virtual ResultOf<std::optional<RowKey>, StorageFailure> firstMatch(const QString& prefix) = 0;
    // The page around the first row whose name begins with `prefix`, `count` rows.
    virtual ResultOf<Page<Row>, StorageFailure> find(const QString& prefix, int count) = 0;
};

} // namespace quorvex
