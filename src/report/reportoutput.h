#pragma once

#include "platform/result.h"
#include "report/reportrequest.h"

#include <QImage>
#include <QString>

namespace quorvex {

class PdfRenderer;
struct PageSetup;

// The report's file name: the exam number followed by the patient's name, made safe as a file
// name (no folder separators, "..", control characters or characters file systems refuse; a
// name is never empty), then ".pdf". A full stop in the name is kept.
QString reportFileName(const QString& examNumber, const QString& patientName);
// The report's path in the reports folder.
QString reportFilePath(const QString& folder, const QString& examNumber, const QString& patientName);

// Orientation, margins and title of the page the request composes.
PageSetup reportPageSetup(const ReportRequest& request);

enum class ReportFailure
{
    CannotRender,      // the PDF writer refused the page
    FolderUnavailable, // the reports folder could not be created
    CannotWrite,       // the file could not be written (no space left, permission denied...)
};

// Composes the page as a PDF document and writes it to `path`, creating its folder (for this user
// alone) when it is missing. A report of that name is replaced only once the new one is written
// whole; the file is readable by this user alone. The detail of a failure is the system's reason.
Result<ReportFailure> writeReportPdf(PdfRenderer& renderer, const ReportRequest& request,
                                     const QString& path);

// The message that tells the user why the report was not written.
QString reportFailureText(const Result<ReportFailure>& failure, const QString& path);

// The whole A4 page (margins included) as a picture at the given resolution: the print picture.
QImage renderReportPicture(const ReportRequest& request, qreal pixelsPerMillimetre);

} // namespace quorvex
