// One block of the live sweep (10 columns, 13 traces) and the copy of the live picture to a
// 1580 x 1000 window, as the acquisition tick does 12 times a second.
#include "capture/leadsamples.h"
#include "display/tracerenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace quorvex {
namespace {

constexpr double kBlocksPerSecond = 12.0;

void BM_DrawBlockAndCopy(benchmark::State& state)
{
    QImage picture(1500, 1000, QImage::Format_RGB32);
    QImage window(1580, 1000, QImage::Format_RGB32); // stands for the window's backing store
    LeadSamples samples;
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] = 512 + int(200 * std::sin(i * 0.07 + k));
    TraceRenderer renderer(picture, samples);
    renderer.setLayout(TraceLayout::compute(995, 1400, 705));
    renderer.drawInitialGrid();
    renderer.drawStaticGrid(1400, 995);
    renderer.sweep().resetColumns();

    for (auto _ : state) {
        samples.sweepDrawn(renderer.drawBlock());
        QPainter painter(&window);
        painter.drawImage(0, 0, picture);
        painter.end();
        benchmark::DoNotOptimize(window.constBits());
    }
    // Percent of one core at 12 blocks per second: 100 * 12 * (seconds per block).
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) / (kBlocksPerSecond * 100.0),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawBlockAndCopy)->Unit(benchmark::kMicrosecond);

void BM_DrawBlockOnly(benchmark::State& state)
{
    QImage picture(1500, 1000, QImage::Format_RGB32);
    LeadSamples samples;
    TraceRenderer renderer(picture, samples);
    renderer.setLayout(TraceLayout::compute(995, 1400, 705));
    renderer.sweep().resetColumns();
    for (auto _ : state)
        samples.sweepDrawn(renderer.drawBlock());
    benchmark::DoNotOptimize(picture.constBits());
}
BENCHMARK(BM_DrawBlockOnly)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
