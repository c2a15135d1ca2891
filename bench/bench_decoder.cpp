// The acquisition path on a 10-minute stream: bytes arrive in blocks as the serial port delivers
// them, go into the receive ring, and each tick drains them through the history ring and the frame
// decoder into the lead arrays.
#include "acquisition/framedecoder.h"
#include "capture/leadsamples.h"
#include "frames.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace quorvex {
namespace {

constexpr int kFramesPerSecond = 240;
constexpr double kDeviceBytesPerSecond = 4800.0;

std::vector<std::uint8_t> tenMinuteStream(FrameVariant variant)
{
    std::vector<std::uint8_t> stream;
    stream.reserve(std::size_t(kFramesPerSecond) * 600 * 22);
    for (int i = 0; i < kFramesPerSecond * 600; ++i) {
        testing::FrameSpec f;
        for (int k = 0; k < 12; ++k)
            f.samples[k] = 512 + int(300 * std::sin(i * 0.05 + k));
        testing::appendFrame(stream, f, variant);
    }
    return stream;
}

void BM_DecodeTenMinutes(benchmark::State& state)
{
    const auto variant = FrameVariant(state.range(0));
    const std::vector<std::uint8_t> stream = tenMinuteStream(variant);
    // 10 ms of stream per serial receive event, drained by the next tick.
    const std::size_t block = 48;

    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    decoder.setVariant(variant);
    samples.setDecoder(&decoder);

    for (auto _ : state) {
        samples.resetReceiveRing();
        samples.resetForAcquisition();
        for (std::size_t at = 0; at < stream.size(); at += block) {
            samples.appendReceived(stream.data() + at, std::min(block, stream.size() - at));
            samples.drainAll();
            // The live display takes frames away and wraps its sweep; keep the arrays in range.
            if (samples.count() >= 7000)
                samples.restartSweep();
        }
        benchmark::DoNotOptimize(samples.lead());
    }
    const double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(std::int64_t(bytes));
    state.counters["x_realtime"] =
        benchmark::Counter(double(stream.size()) / kDeviceBytesPerSecond * double(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.SetLabel(variant == FrameVariant::Colon ? "colon" : "tilde");
}
BENCHMARK(BM_DecodeTenMinutes)
    ->Arg(int(FrameVariant::Colon))
    ->Arg(int(FrameVariant::Tilde))
    ->Unit(benchmark::kMillisecond);

void BM_RebuildFromHistory(benchmark::State& state)
{
    const std::vector<std::uint8_t> stream = tenMinuteStream(FrameVariant::Colon);
    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    samples.setDecoder(&decoder);
    samples.resetForAcquisition();
    for (std::size_t i = 0; i < std::size_t(LeadSamples::kHistorySize) + 100; ++i)
        samples.storeHistory(stream[i]);
    for (auto _ : state) {
        samples.rebuildFromHistory();
        benchmark::DoNotOptimize(samples.count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * LeadSamples::kHistorySize);
}
BENCHMARK(BM_RebuildFromHistory)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvex

BENCHMARK_MAIN();
