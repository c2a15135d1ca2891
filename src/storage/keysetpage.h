#pragma once

#include "platform/columnkind.h"
#include "platform/result.h"
#include "storage/storagefailure.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace quorvex {

class Database;

// Where a row stands in a table's order: its sort value (null for a row without one), then its key.
struct RowKey
{
    QVariant sortValue;
    qint64 id = -1;

    bool operator==(const RowKey&) const = default;
};

// Which rows of a page: up to `count` rows after `from` (`forward`) or before it (nearest first),
// `from` itself too when `inclusive`; from the first (or the last) row without it.
struct PageRequest
{
    std::optional<RowKey> from;
    bool forward = true;
    bool inclusive = false;
    int count = 40;
};

// One row of a page: where it stands, and the values of the columns asked for, in their order.
struct PageRow
{
    RowKey key;
    QVariantList values;
};

// What a page is read from: the table, its key, the column that orders it (empty: the key alone),
// the columns read, and optionally the rows of one value of a column (the exams of one patient).
struct KeysetSource
{
    QString table;
    QString key;
    QString sortColumn;
    QStringList columns;
    QString filterColumn;
    QVariant filterValue;
};

// A page of rows in the order of the sort column, then the key. Each run reads only its rows
// through the order's index, so a grid over a hundred thousand rows reads only what it shows. Rows
// without a sort value come first in one engine's order and last in the other's (the dialect says
// which): they are read as a run of their own. Every value is bound; the names are the caller's
// own constants, quoted. DatabaseError with the engine's reason on a failure.
ResultOf<std::vector<PageRow>, StorageFailure> readPage(Database& db, const KeysetSource& source,
                                                        const PageRequest& request);

// A page of `request.count` rows and whether more follow them that way (one row more is read).
struct PageRun
{
    std::vector<PageRow> rows;
    bool more = false;
};
ResultOf<PageRun, StorageFailure> readWithOneMore(Database& db, const KeysetSource& source,
                                                  PageRequest request);

// A page of a grid's rows, in the table's order.
template <typename Row>
struct Page
{
    std::vector<Row> rows;
    // The row a search found, -1 when none (or the page is a scroll).
    int match = -1;
    // Whether rows may precede the first one, or follow the last.
    bool moreBefore = false;
    bool moreAfter = false;
};

// Where the first row, in the source's order, whose sort column begins with `prefix` stands (the
// first row of all for an empty prefix); none when no value begins so. One row read through the
// order's index.
ResultOf<std::optional<RowKey>, StorageFailure> firstMatch(Database& db, const KeysetSource& source,
                                                           const QString& prefix);
// The rows around the first row, in the source's order, whose sort column begins with `prefix`
// (the first row of all for an empty prefix), up to `count` of them, half before it, in order;
// `match` is its index. No rows and -1 when no value begins so. The source must be sorted.
ResultOf<Page<PageRow>, StorageFailure> readAroundFirstMatch(Database& db, const KeysetSource& source,
                                                             const QString& prefix, int count);

// A grid's page of rows searched by the beginning of their sort column (the patients', the users'),
// each row made from its PageRow by `toRow`: without request.from, the rows around the first match
// (readAroundFirstMatch, request.count of them; `match` its index); with it, the next rows that way
// (readWithOneMore). Rows in the table's order either way. A failure is given as `failure`, with the
// engine's reason.
template <typename Row, typename ToRow>
ResultOf<Page<Row>, StorageFailure> readSearchPage(Database& db, const KeysetSource& source,
                                                   const QString& prefix, const PageRequest& request,
                                                   StorageFailure failure, ToRow toRow)
{
    Page<Row> page;
    if (request.from) {
        const auto run = readWithOneMore(db, source, request);
        if (!run)
            return {failure, run.detail()};
        (request.forward ? page.moreAfter : page.moreBefore) = run.value().more;
        const std::vector<PageRow>& rows = run.value().rows;
        if (request.forward) {
            for (const PageRow& r : rows)
                page.rows.push_back(toRow(r));
        } else {
            for (auto r = rows.rbegin(); r != rows.rend(); ++r)
                page.rows.push_back(toRow(*r));
        }
        return page;
    }
    const auto found = readAroundFirstMatch(db, source, prefix, request.count);
    if (!found)
        return {failure, found.detail()};
    for (const PageRow& r : found.value().rows)
        page.rows.push_back(toRow(r));
    page.match = found.value().match;
    page.moreBefore = found.value().moreBefore;
    page.moreAfter = found.value().moreAfter;
    return page;
}

// The smallest text greater than every text that begins with `prefix` (code point order, which is
// the order of both engines' byte-wise comparison); empty when there is none.
QString prefixUpperBound(const QString& prefix);

// The condition "column begins with the prefix" as a range on the column, so that its index finds
// the first match without reading the table (`%` and `_` are plain characters), with its values;
// none for a prefix no stored text begins with (one holding a null character).
struct PrefixRange
{
    QString condition;
    QVariantList values;
};
std::optional<PrefixRange> prefixRange(const QString& quotedColumn, const QString& prefix);

// A column's value as the windows show it: a date as "dd/MM/yyyy", a time as "hh:mm" (or with its
// seconds), null as an empty text.
QString columnText(ColumnKind kind, const QVariant& value, bool withSeconds = false);
// A text column's value compared exactly with `text`; none when no stored value can equal it (an
// empty text is stored as null, a text longer than `width` or holding a null character is never
// stored). A width of 0 is no limit.
std::optional<QVariant> exactText(const QString& text, int width);

} // namespace quorvex
