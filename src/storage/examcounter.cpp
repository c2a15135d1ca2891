/*
 * Works out the next exam number: lastGiven + 1 when the dialect has no counter statement,
 * otherwise the one row the server's statement returns for that proposed number.
 */
#include "storage/examcounter.h"

#include "platform/database.h"

#include <algorithm>

namespace quorvex {

bool ExamCounter::givenBy(const Database& db)
{
    return !db.dialect().examCounterStatement().isEmpty();
}

ResultOf<int, StorageFailure> ExamCounter::next(Database& db, int lastGiven)
{
    // A zero or negative lastGiven counts as 0, so the first number is 1.
    const int following = std::max(lastGiven, 0) + 1;
    if (!givenBy(db))
        return following;
    const SqlResult r = db.exec(db.dialect().examCounterStatement(), {following});
    if (!r.ok)
        return {StorageFailure::ExamCounter, db.lastError()};
    // Any row count other than exactly one is a failure, so a missing counter never yields a
    // number.
    if (r.rows.size() != 1)
        return {StorageFailure::ExamCounter, QStringLiteral("contador ausente")};
    return r.rows.first().value(0).toInt();
}

} // namespace quorvex
