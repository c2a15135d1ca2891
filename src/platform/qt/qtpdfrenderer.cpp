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
    // The writer keeps margins in whole points; the page's own origin is offset by them exactly
    // instead, so that nothing moves by the rounding.
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                             QPageLayout::Millimeter);
    if (!writer.setPageLayout(layout))
        return {PdfFailure::CannotStart, QStringLiteral("page layout refused")};
    QPainter painter;
    if (!painter.begin(&writer))
        return {PdfFailure::CannotStart, QStringLiteral("PDF painter could not start")};
    const qreal perMillimetre = writer.resolution() / 25.4;
    QTransform millimetres = QTransform::fromScale(perMillimetre, perMillimetre);
    millimetres.translate(page.margins.left(), page.margins.top());
    draw(painter, millimetres);
    painter.end();
    return {};
}

} // namespace quorvex
