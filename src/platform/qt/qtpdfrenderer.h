#pragma once

#include "platform/pdfrenderer.h"

namespace quorvex {

// The toolkit's PDF writer: PDF 1.4, A4, the fonts drawn embedded (subsets), pictures encoded as
// JPEG, lines as vector paths.
class QtPdfRenderer : public PdfRenderer
{
public:
    // Device resolution of the page: fine enough that no position on the page is rounded
    // visibly (1/1200 inch).
    static constexpr int kResolution = 1200;

    Result<PdfFailure> render(const PageSetup& page, const Draw& draw, QByteArray& pdf) override;
};

} // namespace quorvex
