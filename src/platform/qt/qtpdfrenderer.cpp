#include "platform/qt/qtpdfrenderer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTransform>

namespace quorvex {

Result<PdfFailure> QtPdfRenderer::render(const PageSetup& page, const Draw& draw, QByteArray& pdf)
{
    pdf.clear();
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("Quorvex"));
    writer.setTitle(page.title);
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, page.margins,
                             QPageLayout::Millimeter);
    if (!writer.setPageLayout(layout))
        return {PdfFailure::CannotStart, QStringLiteral("page layout refused")};
    QPainter painter;
    if (!painter.begin(&writer))
        return {PdfFailure::CannotStart, QStringLiteral("PDF painter could not start")};
    // The painter's origin is the top-left corner inside the margins.
    const qreal perMillimetre = writer.resolution() / 25.4;
    draw(painter, QTransform::fromScale(perMillimetre, perMillimetre));
    painter.end();
    return {};
}

} // namespace quorvex
