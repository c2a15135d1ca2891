#pragma once

#include "display/measurementpicture.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <vector>

namespace quorvex {

class LeadSamples;
class MeasurementSession;
struct MeasurementMark;
struct PictureBuild;

// Measurement mode's layer over the drawing area: shown only while the mode is on. It hands the
// mouse and the keys to the measurement session, draws what the session announces on the two
// pictures (the marks image and the cursor image) and paints them at the scroll offsets. A mouse
// move repaints only the pixels the crosshair left and reached; nothing is redrawn from the
// samples. It lies below every control of the drawing area.
class MeasurementOverlay : public QWidget
{
    Q_OBJECT

public:
    // The two 3000 x 1000 pictures belong to the main window and outlive the overlay.
    MeasurementOverlay(MeasurementSession& session, const LeadSamples& samples, QImage& marks, QImage& cursor,
                       QWidget& area);

    MeasurementPicture& picture() { return m_picture; }
    // Which picture the overlay shows: the cursor image (with the crosshair) or the marks image.
    bool showsCursorImage() const { return m_showCursor; }

    // The positions of `ScrollBar1` and `ScrollBar2`: picture point (x, y) is shown at (x - h, y - v).
    // The marks image is shown.
    void setScroll(QPoint scroll);
    QPoint scroll() const { return m_scroll; }
    // The extent of the crosshair's lines: the trace width across, the plot height down.
    void setCrosshairExtent(QSize extent) { m_extent = extent; }
    // The marks image at the scroll offsets, without the crosshair.
    void showMarks();

Q_SIGNALS:
    // A left click, or Enter: the next mark at the crosshair.
    void clicked();
    // Backspace: one mark back.
    void undoRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild(const PictureBuild& build, const std::vector<MeasurementMark>& marks);
    void drawMark(const MeasurementMark& mark);
    void moveCrosshair(QPoint point);

    MeasurementSession& m_session;
    MeasurementPicture m_picture;
    QPoint m_scroll;
    QSize m_extent;
    bool m_showCursor = false;
};

} // namespace quorvex
