#pragma once

#include <array>
#include <cstddef>

namespace quorvex {

// An array indexed by a scoped enumeration whose values run from 0, and, for loops over every
// element, by plain numbers too.
template <typename T, typename Enum, std::size_t N>
struct EnumArray : std::array<T, N>
{
    using std::array<T, N>::operator[];
    constexpr T& operator[](Enum e) { return (*this)[std::size_t(e)]; }
    constexpr const T& operator[](Enum e) const { return (*this)[std::size_t(e)]; }
};

} // namespace quorvex
