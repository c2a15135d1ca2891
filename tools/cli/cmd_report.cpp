#include "acquisition/capturepipeline.h"
#include "acquisition/gainfilterstatus.h"
#include "app/settings/appsettings.h"
#include "capture/leadsamples.h"
#include "commandline.h"
#include "commands.h"
#include "display/pixelcanvas.h"
#include "platform/qt/qtpdfrenderer.h"
#include "report/reportoutput.h"
#include "report/reportrequest.h"
#include "storage/examfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace quorvex::cli {

namespace {

// The review position the main window shows an opened exam at, at its designed size: the end of the
// recording less the review's two columns (908 samples).
constexpr int kDesignedReviewSamples = 908;

} // namespace

std::unique_ptr<QCoreApplication> reportApplication(int& argc, char** argv)
{
    // The page is drawn with the toolkit's fonts, which need a graphical application; no screen is
    // needed for it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

// Writes the report page of an exam file as a PDF file: the patient, physicians, report text and
// measured values as the file holds them, the twelve leads from the review position and the
// rhythm strip (D2) from the start of the recording.
int reportCommand(CommandLine& line)
{
    line.addFlag(QStringLiteral("landscape"),
                 QStringLiteral("The page in landscape (\"Paisagem\"); portrait otherwise."));
    line.addFlag(QStringLiteral("amplitudes"),
                 QStringLiteral("With the table of wave amplitudes (\"c/ Amplitudes\")."));
    line.addFlag(QStringLiteral("no-grid"), QStringLiteral("Without the millimetre grid."));
    addTildeOption(line);
    line.addValue(QStringLiteral("position"), QStringLiteral("N"),
                  QStringLiteral("The first sample of the twelve leads (the review position); by default\n"
                                 "where the program opens the exam."));
    line.addValue(
        QStringLiteral("into"), QStringLiteral("DIR"),
        QStringLiteral("Writes the file inside DIR, named by the program's rule, and prints its path."));
    line.addArgument(QStringLiteral("FILE.crv"), QStringLiteral("The exam file."));
    line.addArgument(QStringLiteral("OUT.pdf"),
                     QStringLiteral("The PDF file to write, unless --into is given."),
                     QStringLiteral("[OUT.pdf]"));
    if (!line.parse(1, 2))
        return line.exitStatus();

    ReportOptions options;
    options.landscape = line.isSet(QStringLiteral("landscape"));
    options.amplitudes = line.isSet(QStringLiteral("amplitudes"));
    options.grid = !line.isSet(QStringLiteral("no-grid"));
    const bool tilde = line.isSet(QLatin1String(kTildeOption));
    const QString intoFolder = line.value(QStringLiteral("into"));
    const QStringList files = line.arguments();
    if (line.isSet(QStringLiteral("into")) != (files.size() == 1) ||
        (line.isSet(QStringLiteral("into")) && intoFolder.isEmpty()))
        return line.usageError(QStringLiteral("give either OUT.pdf or --into DIR"));
    int position = -1; // the designed review position when not given
    if (line.isSet(QStringLiteral("position"))) {
        bool ok = false;
        position = line.value(QStringLiteral("position")).toInt(&ok);
        if (!ok || position < 0)
            return line.usageError(QStringLiteral("--position takes a sample number, 0 or more"));
    }
    const QString examFile = files[0];

    QFile file(examFile);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(examFile, file.errorString()));
        return 1;
    }
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(examFile));
        return 1;
    }
    const QByteArray bytes = file.readAll();

    CapturePipeline capture;
    capture.decoder().setVariant(tilde ? FrameVariant::Tilde : FrameVariant::Colon);
    const LeadSamples& samples = capture.samples();
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(bytes);
    if (!read) {
        printError(examFileFailure(examFile, read.status()));
        return 1;
    }
    const domain::Exam& exam = read.value().exam;
    capture.clearSamples();
    capture.loadRecording(read.value().recording);

    const AppSettings settings =
        SettingsFile::installed(QCoreApplication::applicationDirPath(), QStringLiteral("quorvex")).load();
    ReportRequest request;
    request.options = options;
    request.texts = reportTexts(exam, QDate::currentDate());
    request.texts.gainText = GainFilterStatus::gainText(exam.gain);
    request.gainIndex = exam.gain;
    request.samples = &samples;
    request.reviewPosition = position >= 0 ? position : std::max(0, samples.count() - kDesignedReviewSamples);
    request.gridColour = rgbFromSetting(settings.printGridColour);
    request.traceColour = rgbFromSetting(settings.traceColour);
    // The logo the program shows: "logo.jpg" in the current folder.
    request.logo = QImage(QDir::current().filePath(QStringLiteral("logo.jpg")));

    const QString path =
        intoFolder.isEmpty() ? files[1] : reportFilePath(intoFolder, exam.number, exam.patientData.name);
    QtPdfRenderer renderer;
    const auto written = writeReportPdf(renderer, request, path);
    if (!written) {
        printError(reportFailureText(written, path));
        return 1;
    }
    if (!intoFolder.isEmpty())
        printOut(QDir::toNativeSeparators(path).toUtf8() + '\n');
    return 0;
}

} // namespace quorvex::cli
