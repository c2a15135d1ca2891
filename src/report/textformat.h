#pragma once

#include "display/canvasfont.h"

#include <QString>
#include <QStringList>

namespace quorvex {

// A time as the main window's time field shows it through its edit mask "!90:00:00;1;_": hours,
// minutes and seconds in two digits each, separated by colons ("9:05:03" gives "09:05:03"); a part
// that is missing stays blank ("" gives "  :  :  ").
QString maskedTimeText(const QString& text);

// The lines of a memo as its window shows them: the text's own lines, each wrapped at blanks
// where it would run wider than `width` in the font (a word wider than that is cut), at most
// `maxLines` of them; missing lines are empty.
QStringList wrappedLines(const QString& text, const CanvasFont& font, qreal width, int maxLines);

} // namespace quorvex
