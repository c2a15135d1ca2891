#pragma once

#include "users/usersfailure.h"

#include <QString>

#include <cstdint>

namespace quorvex {

class Clock;
class Database;

// Wrong passwords for one login slow its next tries down. Five wrong passwords, each within
// 15 minutes of the one before, and every further try has to wait: 2 s after the fifth, then
// twice as long after each one more, up to 5 minutes. The count lives in the database (table
// "TentativasLogin"), so it holds for every workstation that shares it and survives a restart of
// the program; a right password, or 15 minutes without a wrong one, forgets it. Times are the
// workstation's clock; a count written by a workstation whose clock is ahead is taken as written
// now, so that its wait ends.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 5;
    static constexpr std::int64_t kForgetAfterMs = 15 * 60 * 1000;
    static constexpr int kLongestWaitS = 5 * 60;

    LoginThrottle(Database& db, const Clock& clock);

    // The seconds to wait before `login` may try again (rounded up); 0 when it may try now.
    [[nodiscard]] ResultOf<int, UsersFailure> secondsToWait(const QString& login);
    // A wrong password for `login`; gives the seconds to wait before its next try. A count that
    // cannot be stored gives 0: the answer stays the wrong password.
    int failed(const QString& login);
    // A right password for `login`: its count is forgotten.
    void succeeded(const QString& login);

    // The wait after `failures` wrong passwords in a row, in seconds.
    static int waitAfter(int failures);

private:
    // The milliseconds left at `nowMs` of the wait after `failures`, the last at `lastMs`.
    static std::int64_t remainingMs(int failures, std::int64_t lastMs, std::int64_t nowMs);

    Database& m_db;
    const Clock& m_clock;
};

} // namespace quorvex
