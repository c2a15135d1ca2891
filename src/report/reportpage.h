#pragma once

#include "report/reportrequest.h"

#include <QColor>

namespace quorvex {

class Canvas;
class LeadSamples;

// Composes the report page on a canvas whose unit is the millimetre, with the origin at the
// top-left corner inside the page margins: the PDF page and the print picture are drawn by this
// one composition. Later drawing covers earlier: the grid, the signatures box (landscape), the
// title and texts, the frame, the separators, the logo, the traces, then the calibration pulses.
// Each text stays within its place: none runs under a line, the logo or the frame.
void composeReportPage(Canvas& canvas, const ReportRequest& request);

// One lead's samples [first, end) as a trace from (x0, y0) in millimetres: 25 mm per second
// across, 0.1 mm per count down from the top value 1024, limited to the 80 mm below y0. The
// first sample starts the line at itself. Samples outside the lead's store are not drawn.
void drawLeadTrace(Canvas& canvas, const LeadSamples& samples, int lead, float x0, float y0, unsigned first,
                   unsigned end, QRgb colour, qreal width);

} // namespace quorvex
