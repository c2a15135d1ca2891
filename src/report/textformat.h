#pragma once

#include "display/canvasfont.h"

#include <QString>
#include <QStringList>

namespace quorvex {

// A time as the report prints it: hours and minutes, and the seconds when the time has them, in
// two digits each, separated by colons ("9:05" gives "09:05", "9:05:03" gives "09:05:03"). A time
// without digits prints nothing, and no part is left dangling.
QString printedTimeText(const QString& text);

// The width of a text on one line in the font, in the canvas's units.
qreal textWidth(const QString& text, const CanvasFont& font);
// The text on one line of the width: as it is when it fits, else cut where it stops fitting and
// ended with an ellipsis, so that the cut shows.
QString elidedLine(const QString& text, const CanvasFont& font, qreal width);
// The lines of a text within the width: the text's own lines, each wrapped at blanks where it would
// run wider (a word wider than the width is cut), at most `maxLines` of them; when the text does not
// fit in them the last line ends with an ellipsis. Line ends after the last line count for nothing.
QStringList textLines(const QString& text, const CanvasFont& font, qreal width, int maxLines);
// The lines of a memo as its place on the page shows them: textLines, and empty lines for the places
// left over.
QStringList wrappedLines(const QString& text, const CanvasFont& font, qreal width, int maxLines);

} // namespace quorvex
