#include "storage/examcounter.h"

#include "platform/database.h"

#include <algorithm>

namespace quorvex {

bool ExamCounter::givenBy(const Database& db)
{
    return db.engine() == Database::Engine::Postgres;
}

ResultOf<int, StorageFailure> ExamCounter::next(Database& db, int lastGiven)
{
    const int following = std::max(lastGiven, 0) + 1;
    if (!givenBy(db))
        return following;
    // One statement: the row's lock makes workstations that ask at once take their turns, and
    // each sees the number the one before it took.
    const SqlResult r = db.exec(QStringLiteral("UPDATE \"ContadorExames\" SET \"Ultimo\" = "
                                               "GREATEST(\"Ultimo\" + 1, ?) RETURNING \"Ultimo\""),
                                {following});
    if (!r.ok)
        return {StorageFailure::ExamCounter, db.lastError()};
    if (r.rows.size() != 1)
        return {StorageFailure::ExamCounter, QStringLiteral("contador ausente")};
    return r.rows.first().value(0).toInt();
}

} // namespace quorvex
