#include "storage/examchecksum.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Checksum throughput over a buffer of a few megabytes (bytes/s are reported as MB/s).
void BM_ExamChecksum(benchmark::State& state)
{
    std::vector<std::uint8_t> data(std::size_t(state.range(0)));
    std::mt19937 rng(7);
    for (auto& b : data)
        b = std::uint8_t(rng());
    for (auto _ : state) {
        const std::int32_t h = quorvex::examChecksum(-1, data.data(), std::uint32_t(data.size()));
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}
BENCHMARK(BM_ExamChecksum)->Arg(40000)->Arg(4 << 20);

// The bit-by-bit definition, for comparison.
void BM_ExamChecksumBitwise(benchmark::State& state)
{
    std::vector<std::uint8_t> data(std::size_t(state.range(0)), 0xA5);
    for (auto _ : state) {
        const std::int32_t h = quorvex::examChecksumBitwise(-1, data.data(), std::uint32_t(data.size()));
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}
BENCHMARK(BM_ExamChecksumBitwise)->Arg(4 << 20);

} // namespace

BENCHMARK_MAIN();
