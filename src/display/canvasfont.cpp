#include "display/canvasfont.h"

#include <QFontMetricsF>

namespace quorvex {

QFont CanvasFont::referenceFont() const
{
    QFont font(family);
    font.setPixelSize(kReferencePixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

qreal CanvasFont::ascent() const
{
    return QFontMetricsF(referenceFont()).ascent() * scale();
}

} // namespace quorvex
