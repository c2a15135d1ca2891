#include "users/loginthrottle.h"

#include "platform/clock.h"
#include "platform/database.h"

#include <algorithm>

namespace quorvex {

namespace {

std::int64_t nowMs(const Clock& clock)
{
    return clock.now().toMSecsSinceEpoch();
}

int roundedUpSeconds(std::int64_t ms)
{
    return int((ms + 999) / 1000);
}

} // namespace

LoginThrottle::LoginThrottle(Database& db, const Clock& clock) : m_db(db), m_clock(clock) {}

int LoginThrottle::waitAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    // 2 s after the fifth, doubling: the shift stops well before the cap could overflow.
    const int doublings = std::min(failures - kFreeFailures, 16);
    return std::min(2 << doublings, kLongestWaitS);
}

std::int64_t LoginThrottle::remainingMs(int failures, std::int64_t lastMs, std::int64_t nowMs)
{
    if (nowMs - lastMs > kForgetAfterMs)
        return 0;
    const std::int64_t step = std::int64_t(waitAfter(failures)) * 1000;
    return std::clamp(lastMs + step - nowMs, std::int64_t(0), step);
}

ResultOf<int, UsersFailure> LoginThrottle::secondsToWait(const QString& login)
{
    const SqlResult r = m_db.exec(
        QStringLiteral("SELECT \"Falhas\", \"Ultima\" FROM \"TentativasLogin\" WHERE \"Login\" = ?"),
        {login});
    if (!r.ok)
        return {UsersFailure::LoginTable, m_db.lastError()};
    if (r.rows.isEmpty())
        return 0;
    const QVariantList& row = r.rows.first();
    const int failures = row.value(0).toInt();
    std::int64_t last = row.value(1).toLongLong();
    const std::int64_t now = nowMs(m_clock);
    if (last > now && waitAfter(failures) > 0) {
        // Written by a workstation whose clock is ahead of this one: the wait runs from now on
        // this clock, or it would never end here.
        m_db.exec(QStringLiteral("UPDATE \"TentativasLogin\" SET \"Ultima\" = ? WHERE \"Login\" = ? AND "
                                 "\"Ultima\" = ?"),
                  {qint64(now), login, qint64(last)});
        last = now;
    }
    return roundedUpSeconds(remainingMs(failures, last, now));
}

int LoginThrottle::failed(const QString& login)
{
    const qint64 now = nowMs(m_clock);
    // One statement, so that workstations failing at once each add their own.
    const SqlResult r = m_db.exec(
        QStringLiteral(
            "INSERT INTO \"TentativasLogin\" (\"Login\", \"Falhas\", \"Ultima\") VALUES (?, 1, ?) "
            "ON CONFLICT (\"Login\") DO UPDATE SET \"Falhas\" = CASE WHEN ? - "
            "\"TentativasLogin\".\"Ultima\" > ? THEN 1 ELSE \"TentativasLogin\".\"Falhas\" + 1 END, "
            "\"Ultima\" = ? RETURNING \"Falhas\""),
        {login, now, now, qint64(kForgetAfterMs), now});
    if (!r.ok || r.rows.isEmpty())
        return 0;
    return waitAfter(r.rows.first().value(0).toInt());
}

void LoginThrottle::succeeded(const QString& login)
{
    // Nothing to forget is the usual case: no statement that writes, so that a database the user
    // may only read still lets him in.
    const SqlResult r =
        m_db.exec(QStringLiteral("SELECT count(*) FROM \"TentativasLogin\" WHERE \"Login\" = ?"), {login});
    if (r.ok && !r.rows.isEmpty() && r.rows.first().value(0).toLongLong() == 0)
        return;
    m_db.exec(QStringLiteral("DELETE FROM \"TentativasLogin\" WHERE \"Login\" = ?"), {login});
}

} // namespace quorvex
