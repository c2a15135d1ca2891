#pragma once

#include <cstddef>

namespace quorvex {

// The Argon2id cost of every new password hash, in libsodium's terms: passes over the memory and
// bytes of memory. It is chosen when a program is linked, never at run time: the installed programs
// link `quorvex_password_cost` (the interactive cost, tens to hundreds of milliseconds and 64 MiB
// per hash), the test programs `quorvex_password_cost_test` (a few kibibytes, so that the tests'
// thousands of hashes cost nothing). A program that hashes must link exactly one of them: without
// one the link fails on the missing definition, with both on the duplicate one.
struct PasswordCost
{
    unsigned long long opsLimit;
    std::size_t memLimit;
};

[[nodiscard]] PasswordCost passwordCost();

} // namespace quorvex
