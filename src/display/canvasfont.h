#pragma once

#include <QFont>
#include <QString>

namespace quorvex {

// A font for text placed in real units: the family, the height of its em square in the canvas's
// units (a 10-point font on a page in millimetres is 10 * 25.4 / 72 high) and its weight.
struct CanvasFont
{
    QString family;
    qreal size = 0;
    bool bold = false;

    bool operator==(const CanvasFont&) const = default;

    // The font at kReferencePixels pixels, unhinted, so that its shapes and measures scale
    // exactly to any size: text is drawn in it and scaled by size / kReferencePixels.
    static constexpr int kReferencePixels = 100;
    QFont referenceFont() const;
    qreal scale() const { return size / kReferencePixels; }

    // The height of the font's ascent in the canvas's units: how far below the top-left corner of
    // a text its baseline lies.
    qreal ascent() const;
};

} // namespace quorvex
