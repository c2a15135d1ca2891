#pragma once

#include "platform/pdfrenderer.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <optional>
#include <vector>

namespace quorvex {

// Paints each page on a picture of the A4 page (inside its margins) at `pixelsPerMillimetre`, as
// the print picture is drawn, instead of writing a PDF, and gives the picture's bytes as the
// document; fails on demand.
class FakePdfRenderer : public PdfRenderer
{
public:
    Result<PdfFailure> render(const PageSetup& page, const Draw& draw, QByteArray& pdf) override
    {
        pages.push_back(page);
        if (failure)
            return {*failure, QStringLiteral("fake failure")};
        const QSizeF a4 = page.landscape ? QSizeF(297, 210) : QSizeF(210, 297);
        const QSizeF inside = a4.shrunkBy(page.margins);
        picture = QImage((inside * pixelsPerMillimetre).toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing); // as the print picture is drawn
        draw(painter, QTransform::fromScale(pixelsPerMillimetre, pixelsPerMillimetre));
        painter.end();
        pdf = QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
        return {};
    }

    std::vector<PageSetup> pages;
    QImage picture;
    qreal pixelsPerMillimetre = 4;
    std::optional<PdfFailure> failure;
};

} // namespace quorvex
