#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QMarginsF>
#include <QString>

#include <functional>

class QPainter;
class QTransform;

namespace quorvex {

// How one A4 page is set up: orientation, margins in millimetres (left, top, right, bottom) and
// the document's title.
struct PageSetup
{
    bool landscape = false;
    QMarginsF margins;
    QString title;
};

enum class PdfFailure
{
    CannotStart, // the writer refused the page or the painter
};

// Makes a PDF document of one A4 page. The program uses the toolkit's PDF writer (PDF 1.4, fonts
// embedded, pictures as JPEG); tests may use a fake that paints a picture instead.
class PdfRenderer
{
public:
    // Draws the page: a painter on it, and the transform from millimetres, measured from the
    // top-left corner inside the margins, to the painter's coordinates.
    using Draw = std::function<void(QPainter& painter, const QTransform& millimetres)>;

    virtual ~PdfRenderer() = default;
    // The document's bytes in `pdf`.
    virtual Result<PdfFailure> render(const PageSetup& page, const Draw& draw, QByteArray& pdf) = 0;
};

} // namespace quorvex
