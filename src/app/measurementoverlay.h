#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace quorvex {

class MeasurementSession;

// Measurement mode's layer over the drawing area: shown only while the mode is on, it paints the
// measurement picture at the scroll offsets and hands the mouse to the measurement session. It
// lies below every control of the drawing area.
class MeasurementOverlay : public QWidget
{
    Q_OBJECT

public:
    MeasurementOverlay(MeasurementSession& session, QWidget& area);

    // The picture shown (the cursor image while the mouse moves, else the marks image); not owned.
    void setPicture(const QImage* picture) { m_picture = picture; }
    // The positions of `ScrollBar1` and `ScrollBar2`: picture point (x, y) is shown at (x - h, y - v).
    void setScroll(QPoint scroll);
    QPoint scroll() const { return m_scroll; }
    // Status tick: once the pointer has left the window, the crosshair goes.
    void removeCrosshairIfOutside();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MeasurementSession& m_session;
    const QImage* m_picture = nullptr;
    QPoint m_scroll;
};

} // namespace quorvex
