// One report: the page composed and written as a PDF file (the work behind the print panel's OK),
// for each of the four page variants, with a recording, the measured values and a JPEG logo.
// Targets: at most 100 ms and at most 200 KB a page.
#include "capture/leadsamples.h"
#include "platform/qt/qtpdfrenderer.h"
#include "report/reportoutput.h"
#include "report/reportrequest.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace quorvex {
namespace {

void fillRecording(LeadSamples& samples)
{
    // A beat a second on every lead, with some noise, so that no two lines of a trace repeat.
    for (int k = 0; k < kLeadCount; ++k)
        for (int i = 0; i < LeadSamples::kSamplesPerLead; ++i) {
            const double beat = std::fmod(i / 240.0, 0.83);
            const double qrs = std::exp(-std::pow((beat - 0.2) / 0.012, 2)) * (300 - 20 * k);
            const double t = std::exp(-std::pow((beat - 0.45) / 0.05, 2)) * 60;
            samples.lead()[k * LeadSamples::kSamplesPerLead + i] =
                int(512 + qrs + t + 4 * std::sin(i * 1.3 + k));
        }
    for (int i = 0; i < 2000; ++i)
        samples.commitFrame();
}

ReportTexts sampleTexts()
{
    ReportTexts t;
    t.examNumber = QStringLiteral("202500042");
    t.patientName = QStringLiteral("Maria Aparecida dos Santos");
    t.sex = QStringLiteral("Fem.");
    t.age = QStringLiteral("58");
    t.ageUnit = QStringLiteral("Ano(s)");
    t.clinicalData = QString::fromUtf8("Hipertensão arterial há 10 anos.\nPalpitações esporádicas.");
    t.reportText = QString::fromUtf8("Ritmo sinusal.\nFrequência cardíaca normal.\nEixo elétrico normal.");
    t.medication = QStringLiteral("Losartana 50 mg");
    for (auto& row : t.amplitudes)
        for (QString& cell : row)
            cell = QStringLiteral("+ 1.25");
    for (QString& interval : t.intervals)
        interval = QStringLiteral("0.100s");
    t.collectionTime = QStringLiteral("09:41:07");
    return t;
}

QImage sampleLogo(const QTemporaryDir& dir)
{
    QImage logo(800, 500, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setBrush(QColor(180, 20, 40));
    p.drawEllipse(QRect(50, 50, 400, 400));
    p.setFont(QFont(QStringLiteral("Liberation Sans"), 60, QFont::Bold));
    p.drawText(QRect(300, 150, 500, 200), Qt::AlignCenter, QStringLiteral("Clínica"));
    p.end();
    const QString path = dir.filePath(QStringLiteral("logo.jpg"));
    logo.save(path, "JPEG", 90);
    return QImage(path);
}

void BM_WriteReport(benchmark::State& state)
{
    QTemporaryDir dir;
    LeadSamples samples;
    fillRecording(samples);
    ReportRequest request;
    const bool landscape = state.range(0) & 1;
    const bool amplitudes = state.range(0) & 2;
    request.options = ReportOptions{landscape, amplitudes, true};
    request.texts = sampleTexts();
    request.samples = &samples;
    request.reviewPosition = 1092;
    request.logo = sampleLogo(dir);
    const QString path = reportFilePath(dir.path(), request.texts.examNumber, request.texts.patientName);
    QtPdfRenderer renderer;
    for (auto _ : state) {
        if (!writeReportPdf(renderer, request, path)) {
            state.SkipWithError("the report was not written");
            break;
        }
    }
    state.counters["bytes_per_page"] = double(QFileInfo(path).size());
    state.SetLabel((landscape ? std::string("landscape") : std::string("portrait")) +
                   (amplitudes ? ", with amplitudes" : ", plain"));
}
BENCHMARK(BM_WriteReport)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The same page on the print picture the main window shows (A4 at 4 px/mm).
void BM_PrintPicture(benchmark::State& state)
{
    LeadSamples samples;
    fillRecording(samples);
    ReportRequest request;
    request.options = ReportOptions{true, true, true};
    request.texts = sampleTexts();
    request.samples = &samples;
    for (auto _ : state) {
        const QImage picture = renderReportPicture(request, 4);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_PrintPicture)->Unit(benchmark::kMillisecond);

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
