#pragma once

#include <QtGlobal>

#include <compare>

namespace quorvex::domain {

// The key of a stored row, told apart by what it names so that a patient's key never stands for an
// exam's; -1 until the row is stored.
template <typename Tag>
struct Id
{
    qint64 value = -1;

    bool valid() const { return value >= 0; }
    auto operator<=>(const Id&) const = default;
};

using PatientId = Id<struct PatientTag>;
using ExamId = Id<struct ExamTag>;
using UserId = Id<struct UserTag>;

} // namespace quorvex::domain
