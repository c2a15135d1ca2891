// The cost of the device link on the user-interface thread: one second of stream (240 frames,
// 4800 bytes) received in blocks as the serial port delivers them, then drained through the
// history ring and the frame decoder by the acquisition ticks, with the link supervision of each
// tick; no drawing. The counter core_pct is the time per simulated second as a share of one core.
#include "acquisition/acquisitionsession.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "frames.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace quorvex {
namespace {

constexpr int kFramesPerSecond = 240;
constexpr int kTicksPerSecond = 100;

std::vector<std::uint8_t> oneSecond(int second)
{
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < kFramesPerSecond; ++i) {
        testing::FrameSpec f;
        const int n = second * kFramesPerSecond + i;
        for (int k = 0; k < 12; ++k)
            f.samples[std::size_t(k)] = 512 + int(300 * std::sin(n * 0.05 + k));
        testing::appendFrame(stream, f, FrameVariant::Colon);
    }
    return stream;
}

void BM_LinkOneSecondOfStream(benchmark::State& state)
{
    const std::size_t block = std::size_t(state.range(0));
    // A few different seconds, so the stream is not the same bytes every time.
    std::vector<std::vector<std::uint8_t>> seconds;
    for (int s = 0; s < 8; ++s)
        seconds.push_back(oneSecond(s));

    FakeSerialDeviceList devices({QStringLiteral("/dev/ttyUSB0")});
    FakeSerialPort port;
    FakeClock clock;
    AcquisitionSession session(devices, port, clock);
    const LeadSamples& samples = session.samples();
    CapturePipeline& capture = session.capture();
    DeviceLink& link = session.link();
    // The live display takes the frames as they are ready.
    QObject::connect(&session, &AcquisitionSession::framesReady, [&capture] { capture.framesDrawn(); });
    session.startStop();

    std::size_t which = 0;
    double busy = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const std::vector<std::uint8_t>& stream = seconds[which++ % seconds.size()];
        // The port delivers `block` bytes per receive event; a tick runs every 10 ms of stream.
        const std::size_t perTick = stream.size() / kTicksPerSecond;
        std::size_t at = 0;
        for (int t = 0; t < kTicksPerSecond; ++t) {
            const std::size_t tickEnd = t == kTicksPerSecond - 1 ? stream.size() : at + perTick;
            while (at < tickEnd) {
                const std::size_t n = std::min(block, tickEnd - at);
                link.receive(stream.data() + at, n);
                at += n;
            }
            link.tick();
        }
        if (samples.count() >= LeadSamples::kMaxFrames)
            capture.restartSweep(); // as the live sweep would
        benchmark::DoNotOptimize(samples.count());
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    if (!link.state().deviceAnswered)
        state.SkipWithError("the link did not confirm the stream");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(seconds[0].size()));
    // Seconds of work per simulated second, in percent of one core.
    state.counters["core_pct"] =
        100.0 * busy / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(BM_LinkOneSecondOfStream)->Arg(1)->Arg(16)->Arg(48)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvex

BENCHMARK_MAIN();
