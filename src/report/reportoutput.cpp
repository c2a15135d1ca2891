#include "report/reportoutput.h"

#include "display/paintercanvas.h"
#include "platform/pdfrenderer.h"
#include "report/reportlayout.h"
#include "report/reportpage.h"
#include "storage/examfile.h"
#include "storage/safefilename.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <filesystem>
#include <system_error>
#include <vector>

namespace quorvex {

namespace {

// Creates the folder and every missing folder above it, each for this user alone; the reason
// when one cannot be made.
bool makeFolder(const QString& folder, QString& reason)
{
    namespace fs = std::filesystem;
    const fs::path target(QDir::cleanPath(folder).toStdU16String());
    std::error_code error;
    if (fs::is_directory(target, error))
        return true;
    std::vector<fs::path> missing;
    for (fs::path p = target; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!fs::create_directory(*it, error) && error) {
            reason = QString::fromStdString(error.message());
            return false;
        }
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    if (!fs::is_directory(target, error)) {
        reason = QString::fromStdString(std::make_error_code(std::errc::not_a_directory).message());
        return false;
    }
    return true;
}

} // namespace

QString reportFileName(const QString& examNumber, const QString& patientName)
{
    return safeFileName(examNumber + patientName) + QStringLiteral(".pdf");
}

QString reportFilePath(const QString& folder, const QString& examNumber, const QString& patientName)
{
    return QDir(folder).filePath(reportFileName(examNumber, patientName));
}

PageSetup reportPageSetup(const ReportRequest& request)
{
    const PageGeometry& g = pageGeometry(reportVariant(request.options));
    return PageSetup{request.options.landscape, g.margins,
                     QStringLiteral("Exame: ") + request.texts.examNumber};
}

Result<ReportFailure> writeReportPdf(PdfRenderer& renderer, const ReportRequest& request, const QString& path)
{
    QByteArray pdf;
    const auto rendered = renderer.render(
        reportPageSetup(request),
        [&request](QPainter& painter, const QTransform& millimetres) {
            PainterCanvas canvas(painter, millimetres);
            composeReportPage(canvas, request);
        },
        pdf);
    if (!rendered)
        return {ReportFailure::CannotRender, rendered.detail()};

    QString reason;
    if (!makeFolder(QFileInfo(path).absolutePath(), reason))
        return {ReportFailure::FolderUnavailable, reason};
    // The exam file's writer: a new file beside the old one, renamed over it once written whole,
    // for this user alone.
    const Result<StorageFailure> saved = saveExamFile(path, pdf);
    if (!saved)
        return {ReportFailure::CannotWrite, saved.detail()};
    return {};
}

QString reportFailureText(const Result<ReportFailure>& failure, const QString& path)
{
    switch (failure.reason()) {
    case ReportFailure::CannotRender:
        return QStringLiteral("Não foi possível gerar o PDF do laudo: %1").arg(failure.detail());
    case ReportFailure::FolderUnavailable:
        return QStringLiteral("Não foi possível criar a pasta dos laudos %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), failure.detail());
    case ReportFailure::CannotWrite:
        break;
    }
    return QStringLiteral("Não foi possível gravar o laudo %1: %2")
        .arg(QDir::toNativeSeparators(path), failure.detail());
}

QImage renderReportPicture(const ReportRequest& request, qreal pixelsPerMillimetre)
{
    const PageSetup page = reportPageSetup(request);
    const QSizeF a4 = page.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
    QImage picture((a4 * pixelsPerMillimetre).toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        QTransform unit = QTransform::fromScale(pixelsPerMillimetre, pixelsPerMillimetre);
        unit.translate(page.margins.left(), page.margins.top());
        PainterCanvas canvas(painter, unit);
        composeReportPage(canvas, request);
    }
    painter.end();
    return picture;
}

} // namespace quorvex
