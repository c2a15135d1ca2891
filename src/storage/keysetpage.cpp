/*
 * Reads pages of a table by keyset: each page continues from a RowKey (sort value, then key)
 * through a comparison on them, never an offset. PageReader holds the quoted select list and runs
 * one bounded statement per run. readRuns chains runs so that rows with a null sort value, which a
 * comparison skips, are read as a run of their own, before or after the others according to the
 * dialect's null order. readWithOneMore and readAroundFirstMatch build on readPage and ask one row
 * more to learn whether more follow. prefixRange turns a search prefix into a range the index can
 * use.
 */
#include "storage/keysetpage.h"

#include "format/texts.h"
#include "platform/database.h"
#include "storage/tableschema.h"

#include <algorithm>

namespace quorvex {

namespace {

// One statement of a page, and the run it reads.
class PageReader
{
public:
    // The select list is the asked columns, then the sort column (NULL when unsorted), then the
    // key; with two columns, append() finds the sort value at index 2 and the key at 3.
    PageReader(Database& db, const KeysetSource& source, bool forward)
        : m_db(db), m_source(source), m_forward(forward), m_key(quotedName(source.key)),
          m_sort(source.sortColumn.isEmpty() ? QString() : quotedName(source.sortColumn))
    {
        QStringList columns;
        for (const QString& c : source.columns)
            columns.append(quotedName(c));
        columns.append(m_sort.isEmpty() ? QStringLiteral("NULL") : m_sort);
        columns.append(m_key);
        m_select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   quotedName(source.table);
    }

    bool sorted() const { return !m_sort.isEmpty(); }
    const QString& key() const { return m_key; }
    const QString& sort() const { return m_sort; }
    const QString& lastError() const { return m_error; }

    // Rows whose sort value is null (`nullsOnly`), or the others, past the condition, until the
    // page holds `count` rows.
    bool append(const QString& condition, const QVariantList& values, bool nullsOnly, int count,
                std::vector<PageRow>& out)
    {
        // Only what `out` still lacks is asked, so a second run fills the rest, and a full page
        // runs no statement.
        const int wanted = count - int(out.size());
        if (wanted <= 0)
            return true;
        QStringList conditions;
        QVariantList bound;
        // The filter's value is bound first, matching its condition's place ahead of the run's own
        // condition and values.
        if (!m_source.filterColumn.isEmpty()) {
            conditions.append(quotedName(m_source.filterColumn) + QStringLiteral(" = ?"));
            bound.append(m_source.filterValue);
        }
        // A run holds only null sort values or only non-null ones, so the comparison on the sort
        // value never meets a null.
        if (sorted())
            conditions.append(m_sort +
                              (nullsOnly ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL")));
        if (!condition.isEmpty())
            conditions.append(condition);
        bound.append(values);
        QString sql = m_select;
        if (!conditions.isEmpty())
            sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        // Descending for a backward read, so rows come nearest first.
        const QString direction = m_forward ? QString() : QStringLiteral(" DESC");
        sql += QStringLiteral(" ORDER BY ");
        // The null run is ordered by the key alone, since its sort values are all null.
        if (sorted() && !nullsOnly)
            sql += m_sort + direction + QStringLiteral(", ");
        sql += m_key + direction + QStringLiteral(" LIMIT ") + QString::number(wanted);
        const SqlResult r = m_db.exec(sql, bound);
        if (!r.ok) {
            m_error = m_db.lastError();
            return false;
        }
        const int fieldCount = int(m_source.columns.size());
        for (const QVariantList& row : r.rows) {
            PageRow p;
            p.key.sortValue = row.value(fieldCount);
            p.key.id = row.value(fieldCount + 1).toLongLong();
            p.values = row.mid(0, fieldCount);
            out.push_back(std::move(p));
        }
        return true;
    }

private:
    Database& m_db;
    const KeysetSource& m_source;
    bool m_forward;
    QString m_key;
    QString m_sort;
    QString m_select;
    QString m_error;
};

bool readRuns(Database& db, PageReader& reader, const PageRequest& request, std::vector<PageRow>& out)
{
    const std::optional<RowKey>& from = request.from;
    const int count = request.count;
    // Inclusive adds equality, so `from` itself is read.
    const QString op = request.forward ? (request.inclusive ? QStringLiteral(">=") : QStringLiteral(">"))
                                       : (request.inclusive ? QStringLiteral("<=") : QStringLiteral("<"));
    const QString past = reader.key() + QLatin1Char(' ') + op + QStringLiteral(" ?");
    // Unsorted, the key alone orders the rows, so one run past the key is enough.
    if (!reader.sorted()) {
        if (!from)
            return reader.append({}, {}, false, count, out);
        return reader.append(past, {from->id}, false, count, out);
    }
    // True when nulls come first in the reading direction: forward on an engine that puts nulls
    // first, or backward on one that puts them last.
    const bool nullsAhead = db.dialect().nullsFirst() == request.forward;
    // From an end of the table: the run that comes first that way is read first, and the second
    // only fills what remains.
    if (!from) {
        if (nullsAhead)
            return reader.append({}, {}, true, count, out) && reader.append({}, {}, false, count, out);
        return reader.append({}, {}, false, count, out) && reader.append({}, {}, true, count, out);
    }
    // From a row without a sort value: the rest of the null run by key, then the non-null rows
    // only when they lie ahead; when nulls come last, nothing follows them.
    if (from->sortValue.isNull()) {
        const bool ok = reader.append(past, {from->id}, true, count, out);
        return ok && (!nullsAhead || reader.append({}, {}, false, count, out));
    }
    // A row value, so that both engines read the order's index from the position on.
    const bool ok = reader.append(QStringLiteral("(%1, %2) %3 (?, ?)").arg(reader.sort(), reader.key(), op),
                                  {from->sortValue, from->id}, false, count, out);
    // The row value reads, for example, (name, id) > ('Ana', 12): names after 'Ana', or 'Ana' with
    // a greater key. The null run follows only when nulls come after the others that way.
    return ok && (nullsAhead || reader.append({}, {}, true, count, out));
}

} // namespace

ResultOf<std::vector<PageRow>, StorageFailure> readPage(Database& db, const KeysetSource& source,
                                                        const PageRequest& request)
{
    std::vector<PageRow> rows;
    PageReader reader(db, source, request.forward);
    // The reader keeps the engine's reason from the statement that failed.
    if (!readRuns(db, reader, request, rows))
        return {StorageFailure::DatabaseError, reader.lastError()};
    return rows;
}

ResultOf<PageRun, StorageFailure> readWithOneMore(Database& db, const KeysetSource& source,
                                                  PageRequest request)
{
    // A negative count counts as 0. With count 20, 21 rows are asked; 21 back sets `more`, and the
    // page is trimmed to 20.
    const int count = std::max(0, request.count);
    request.count = count + 1;
    ResultOf<std::vector<PageRow>, StorageFailure> rows = readPage(db, source, request);
    if (!rows)
        return rows.status();
    PageRun run{std::move(rows.value()), false};
    if (int(run.rows.size()) > count) {
        run.more = true;
        run.rows.resize(std::size_t(count));
    }
    return run;
}

ResultOf<std::optional<RowKey>, StorageFailure> firstMatch(Database& db, const KeysetSource& source,
                                                           const QString& prefix)
{
    const QString sort = quotedName(source.sortColumn);
    const QString key = quotedName(source.key);
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(sort, key, quotedName(source.table));
    QVariantList values;
    // An empty prefix adds no condition, so the first row of all is found.
    if (!prefix.isEmpty()) {
        const std::optional<PrefixRange> range = prefixRange(sort, prefix);
        // A prefix no stored text can begin with returns no match without a query.
        if (!range)
            return std::optional<RowKey>();
        sql += QStringLiteral(" WHERE ") + range->condition;
        values = range->values;
    }
    sql += QStringLiteral(" ORDER BY %1, %2 LIMIT 1").arg(sort, key);
    const SqlResult found = db.exec(sql, values);
    if (!found.ok)
        return {StorageFailure::DatabaseError, db.lastError()};
    if (found.rows.isEmpty())
        return std::optional<RowKey>();
    return std::optional<RowKey>(
        RowKey{found.rows.first().value(0), found.rows.first().value(1).toLongLong()});
}

ResultOf<Page<PageRow>, StorageFailure> readAroundFirstMatch(Database& db, const KeysetSource& source,
                                                             const QString& prefix, int count)
{
    Page<PageRow> page;
    const auto first = firstMatch(db, source, prefix);
    if (!first)
        return first.status();
    if (!first.value())
        return page;
    const RowKey match = *first.value();

    // Half of the count, read backward and exclusive; the match itself belongs to the forward
    // read.
    const auto earlier =
        readWithOneMore(db, source, PageRequest{match, false, false, std::max(0, count / 2)});
    if (!earlier)
        return earlier.status();
    // The forward read takes what the backward one left: with count 40 and only 5 rows before, 35
    // are asked. At least 1, so the match is read even with a count of 0.
    const int afterCount = std::max(1, count - int(earlier.value().rows.size()));
    const auto later = readWithOneMore(db, source, PageRequest{match, true, true, afterCount});
    if (!later)
        return later.status();
    const std::vector<PageRow>& before = earlier.value().rows;
    // The backward rows come nearest first, so they are reversed, and the match's index is how
    // many precede it.
    page.rows.assign(before.rbegin(), before.rend());
    page.match = int(page.rows.size());
    page.rows.insert(page.rows.end(), later.value().rows.begin(), later.value().rows.end());
    page.moreBefore = earlier.value().more;
    page.moreAfter = later.value().more;
    return page;
}

QString prefixUpperBound(const QString& prefix)
{
    // Raises the last code point by one; a code point past U+10FFFF is dropped and the one before
    // it is raised instead. A result inside the surrogate range moves to U+E000. "Ana" gives
    // "Anb"; an empty prefix gives an empty text.
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        if (last >= 0xD800 && last <= 0xDFFF)
            last = 0xE000;
        if (last <= 0x10FFFF) {
            points.append(last);
            return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        }
    }
    return {};
}

std::optional<PrefixRange> prefixRange(const QString& quotedColumn, const QString& prefix)
{
    if (prefix.contains(QChar(0)))
        return std::nullopt; // no stored text holds one
    const QString upper = prefixUpperBound(prefix);
    // Without an upper bound, every text from the prefix on begins with it or is greater, so the
    // lower bound alone stands.
    if (upper.isEmpty())
        return PrefixRange{quotedColumn + QStringLiteral(" >= ?"), {prefix}};
    return PrefixRange{quotedColumn + QStringLiteral(" >= ? AND ") + quotedColumn + QStringLiteral(" < ?"),
                       {prefix, upper}};
}

QString columnText(ColumnKind kind, const QVariant& value, bool withSeconds)
{
    switch (kind) {
    case ColumnKind::Date:
        return format::columnDateText(value);
    case ColumnKind::Time:
        return format::columnTimeText(value, withSeconds);
    default:
        // Other kinds use the value's own text; a null gives an empty text, not "0" or a
        // placeholder.
        return value.isNull() ? QString() : value.toString();
    }
}

std::optional<QVariant> exactText(const QString& text, int width)
{
    // Each of these cases returns none before any query: an empty text, one with a null character,
    // or one longer than a nonzero width.
    if (text.isEmpty() || text.contains(QChar(0)) || (width > 0 && text.size() > width))
        return std::nullopt;
    return QVariant(text);
}

} // namespace quorvex
