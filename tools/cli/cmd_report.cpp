#include "acquisition/framedecoder.h"
#include "acquisition/gainfilterstatus.h"
#include "app/settings/appsettings.h"
#include "capture/leadsamples.h"
#include "commands.h"
#include "display/pixelcanvas.h"
#include "platform/qt/qtpdfrenderer.h"
#include "report/reportoutput.h"
#include "report/reportrequest.h"
#include "storage/examdata.h"
#include "storage/examfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

namespace quorvex::cli {

namespace {

constexpr const char* kUsage = "report [--landscape] [--amplitudes] [--no-grid] [--tilde] [--position N] "
                               "FILE.crv (OUT.pdf | --into DIR)";

// The review position the main window shows an opened exam at, at its designed size: the end of the
// recording less the review's two columns (908 samples).
constexpr int kDesignedReviewSamples = 908;

struct ReportArguments
{
    ReportOptions options;
    bool tilde = false;
    int position = -1; // the designed review position when not given
    QString examFile;
    QString output;     // OUT.pdf
    QString intoFolder; // --into DIR
};

// False (after printing the usage line) when the arguments are not those of the usage line.
bool parseReportArguments(const QStringList& args, ReportArguments& out)
{
    QStringList files;
    bool bad = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--landscape")) {
            out.options.landscape = true;
        } else if (a == QLatin1String("--amplitudes")) {
            out.options.amplitudes = true;
        } else if (a == QLatin1String("--no-grid")) {
            out.options.grid = false;
        } else if (a == QLatin1String("--tilde")) {
            out.tilde = true;
        } else if (a == QLatin1String("--position") && i + 1 < args.size()) {
            bool ok = false;
            out.position = args[++i].toInt(&ok);
            bad = bad || !ok || out.position < 0;
        } else if (a == QLatin1String("--into") && i + 1 < args.size() && out.intoFolder.isEmpty()) {
            out.intoFolder = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            bad = true;
        } else {
            files.append(a);
        }
    }
    const int expected = out.intoFolder.isEmpty() ? 2 : 1;
    if (bad || files.size() != expected || out.intoFolder.isNull() != (expected == 2)) {
        printError(QStringLiteral("usage: quorvex-cli ") + QString::fromLatin1(kUsage));
        return false;
    }
    out.examFile = files[0];
    if (expected == 2)
        out.output = files[1];
    return true;
}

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
int reportCommand(const QStringList& args)
{
    ReportArguments a;
    if (!parseReportArguments(args, a))
        return 2;

    QFile file(a.examFile);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(a.examFile, file.errorString()));
        return 1;
    }
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(a.examFile));
        return 1;
    }
    const QByteArray bytes = file.readAll();

    LeadSamples samples;
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    decoder.setVariant(a.tilde ? FrameVariant::Tilde : FrameVariant::Colon);
    samples.setDecoder(&decoder);
    ExamData exam;
    PointTable points;
    const ExamFileReadResult read = readExamFile(bytes, exam, points, samples);
    if (!read.ok) {
        printError(read.message.isEmpty() ? QStringLiteral("%1: not a readable exam file").arg(a.examFile)
                                          : read.message);
        return 1;
    }
    samples.rebuildFromHistory();

    const AppSettings settings =
        SettingsFile::installed(QCoreApplication::applicationDirPath(), QStringLiteral("quorvex")).load();
    ReportRequest request;
    request.options = a.options;
    request.texts = reportTextsFromExam(exam);
    request.texts.gainText = GainFilterStatus::gainText(exam.Ganho);
    request.samples = &samples;
    request.reviewPosition =
        a.position >= 0 ? a.position : std::max(0, samples.count() - kDesignedReviewSamples);
    request.gridColour = rgbFromSetting(settings.printGridColour);
    request.traceColour = rgbFromSetting(settings.traceColour);
    // The logo the program shows: "logo.jpg" in the current folder.
    request.logo = QImage(QDir::current().filePath(QStringLiteral("logo.jpg")));

    const QString path =
        a.intoFolder.isEmpty() ? a.output : reportFilePath(a.intoFolder, exam.Exame, exam.Nome);
    QtPdfRenderer renderer;
    const auto written = writeReportPdf(renderer, request, path);
    if (!written) {
        printError(reportFailureText(written, path));
        return 1;
    }
    if (!a.intoFolder.isEmpty())
        printOut(QDir::toNativeSeparators(path).toUtf8() + '\n');
    return 0;
}

} // namespace quorvex::cli
