// The automatic measurement: delineating a recording of eight seconds and twelve leads, and the
// whole of "Medição automática" (delineation and the thirteen marks). Target: at most 20 ms.
#include "acquisition/capturepipeline.h"
#include "delineation/delineator.h"
#include "measurement/automaticmeasurement.h"
#include "simulatedrun.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace quorvex {
namespace {

// Eight seconds of the simulated device as the program records them.
std::unique_ptr<CapturePipeline> recording(const QStringList& options)
{
    auto capture = std::make_unique<CapturePipeline>();
    QByteArray truth;
    QString error;
    if (!scoring::simulate(options, 8.0, *capture, truth, error))
        std::abort();
    return capture;
}

const QStringList kSinus = {"--hr", "75", "--emg", "--mains", "60", "--ectopic", "0.1"};
const QStringList kFibrillation = {"--rhythm", "af", "--hr", "130", "--emg"};

void delineate(benchmark::State& state, const QStringList& options)
{
    const auto capture = recording(options);
    const LeadSamples& samples = capture->samples();
    for (auto _ : state) {
        auto d = Delineator().delineate(samples, samples.count(), 100);
        benchmark::DoNotOptimize(d);
    }
}

void placeMarks(benchmark::State& state, const QStringList& options)
{
    const auto capture = recording(options);
    const LeadSamples& samples = capture->samples();
    for (auto _ : state) {
        auto marks = AutomaticMeasurement(samples).place(100, Lead::D2);
        if (!marks.ok())
            state.SkipWithError("no marks");
        benchmark::DoNotOptimize(marks);
    }
}

BENCHMARK_CAPTURE(delineate, Sinus75WithNoise, kSinus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(delineate, AtrialFibrillation130, kFibrillation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeMarks, Sinus75WithNoise, kSinus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(placeMarks, AtrialFibrillation130, kFibrillation)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvex

BENCHMARK_MAIN();
