// Measurement mode: one mouse move over the picture (the cursor image brought up to date with the
// crosshair at its new place, and the window painted from it), and entering the mode (the
// 3000 x 1000 picture built with its grid, traces and time labels, and copied to the cursor
// image). Targets: a move at most 1 ms, entering at most 50 ms.
#include "app/measurementoverlay.h"
#include "capture/leadsamples.h"
#include "measurement/measurementsession.h"
#include "measurement/measurementset.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace quorvex {
namespace {

// The drawing area of a main window at its largest: the traces 1400 wide, 995 high.
constexpr QSize kArea(1400, 995);

// The main window's part in measurement mode: the samples, the two pictures, the session and the
// overlay that shows them, in the mode on the interval page.
struct MeasuringArea
{
    MeasuringArea() : session(set, samples)
    {
        for (int k = 0; k < kLeadCount; ++k) {
            for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i)
                samples.lead()[k * LeadSamples::kSamplesPerLead + i] =
                    512 + int(200 * std::sin(i * 0.07 + k));
        }
        area.resize(kArea);
        overlay = std::make_unique<MeasurementOverlay>(session, samples, marks, cursor, area);
        overlay->setGeometry(area.rect());
        overlay->setCrosshairExtent(kArea);
        area.show();
        overlay->show();
        session.setViewSize(kArea);
        session.enter(Lead::D2);
        QCoreApplication::processEvents();
    }

    void moveTo(QPoint client)
    {
        QMouseEvent e(QEvent::MouseMove, client, overlay->mapToGlobal(QPointF(client)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay.get(), &e);
    }

    LeadSamples samples;
    MeasurementSet set;
    MeasurementSession session;
    QImage marks{3000, 1000, QImage::Format_RGB32};
    QImage cursor{3000, 1000, QImage::Format_RGB32};
    QWidget area;
    std::unique_ptr<MeasurementOverlay> overlay;
};

QPoint pointerAt(std::int64_t i)
{
    return QPoint(100 + int(i % 1200), 150 + int(i % 400));
}

// What the program does per move: the crosshair's old and new lines on the cursor image, and the
// window repainted where they changed.
void BM_MouseMove(benchmark::State& state)
{
    MeasuringArea m;
    std::int64_t i = 0;
    for (auto _ : state) {
        m.moveTo(pointerAt(i++));
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(m.cursor.constBits());
}
BENCHMARK(BM_MouseMove)->Unit(benchmark::kMicrosecond);

// The worst case of a move: the whole visible part of the picture painted again (as after a
// scroll or a resize).
void BM_MouseMovePaintingTheWholeView(benchmark::State& state)
{
    MeasuringArea m;
    std::int64_t i = 0;
    for (auto _ : state) {
        m.moveTo(pointerAt(i++));
        m.overlay->repaint();
    }
    benchmark::DoNotOptimize(m.cursor.constBits());
}
BENCHMARK(BM_MouseMovePaintingTheWholeView)->Unit(benchmark::kMicrosecond);

// "Medições": the picture built for the interval page and shown.
void BM_EnterMeasurementMode(benchmark::State& state)
{
    MeasuringArea m;
    for (auto _ : state) {
        m.session.leave();
        m.session.enter(Lead::D2);
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(m.marks.constBits());
}
BENCHMARK(BM_EnterMeasurementMode)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
