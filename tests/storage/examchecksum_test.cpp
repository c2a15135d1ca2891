#include "storage/examchecksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace quorvex {
namespace {

const std::uint8_t* bytesOf(const char* text)
{
    return reinterpret_cast<const std::uint8_t*>(text);
}

TEST(ExamChecksum, KnownVectors)
{
    struct Case
    {
        const char* data;
        std::int32_t expected;
    };
    const Case cases[] = {{"", -1}, {"abc", -86622421}};
    for (const Case& c : cases) {
        const auto n = std::uint32_t(std::strlen(c.data));
        EXPECT_EQ(examChecksum(-1, bytesOf(c.data), n), c.expected) << c.data;
        EXPECT_EQ(examChecksumBitwise(-1, bytesOf(c.data), n), c.expected) << c.data;
    }
    EXPECT_EQ(examChecksum(-1, nullptr, 0), -1);
}

// The table form must give the bit-by-bit result for any seed, including positive ones whose
// sign bit the arithmetic shift keeps at 0, and must carry over from one block to the next.
TEST(ExamChecksum, TableFormMatchesBitwiseDefinition)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 700);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> data(std::size_t(length(rng)));
        for (auto& b : data)
            b = std::uint8_t(byte(rng));
        const auto seed = std::int32_t(rng());
        const auto n = std::uint32_t(data.size());
        const std::int32_t whole = examChecksum(seed, data.data(), n);
        ASSERT_EQ(whole, examChecksumBitwise(seed, data.data(), n)) << "round " << round;
        const std::uint32_t half = n / 2;
        EXPECT_EQ(examChecksum(examChecksum(seed, data.data(), half), data.data() + half, n - half), whole);
    }
}

} // namespace
} // namespace quorvex
