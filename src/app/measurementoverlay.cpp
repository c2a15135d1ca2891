/*
 * Draws and paints measurement mode for the measurement session, which decides what the overlay
 * draws. The constructor connects the session's signals: a rebuilt page rebuilds the pictures and
 * redraws the session's marks, a placed mark is drawn, a cursor move draws the crosshair, and a
 * removed crosshair shows the marks image. `m_showCursor` picks which of the two images
 * `paintEvent` paints at the `m_scroll` offset. `setScroll` and `showMarks` switch to the marks
 * image, and the next crosshair move switches back. Mouse moves and arrow keys go to the session;
 * left releases and Enter emit `clicked`, and Backspace emits `undoRequested`.
 */
#include "app/measurementoverlay.h"

#include "measurement/measurementsession.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace quorvex {

MeasurementOverlay::MeasurementOverlay(MeasurementSession& session, const LeadSamples& samples, QImage& marks,
                                       QImage& cursor, QWidget& area)
    : QWidget(&area), m_session(session), m_picture(marks, cursor, samples)
{
    setObjectName(QStringLiteral("measurementOverlay"));
    // `paintEvent` covers every pixel it is asked for, with the image or with white, so Qt does
    // not need to clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The crosshair stands for the mouse pointer over the picture.
    setCursor(Qt::BlankCursor);
    hide();
    // Lowered so that every control of the drawing area stays above the overlay.
    lower();

    connect(&session, &MeasurementSession::pictureRebuilt, this, &MeasurementOverlay::rebuild);
    connect(&session, &MeasurementSession::markPlaced, this, &MeasurementOverlay::drawMark);
    connect(&session, &MeasurementSession::cursorMoved, this, &MeasurementOverlay::moveCrosshair);
    connect(&session, &MeasurementSession::crosshairRemoved, this, &MeasurementOverlay::showMarks);
}

void MeasurementOverlay::setScroll(QPoint scroll)
{
    m_scroll = scroll;
    showMarks();
}

void MeasurementOverlay::showMarks()
{
    m_showCursor = false;
    update();
}

void MeasurementOverlay::rebuild(const PictureBuild& build, const std::vector<MeasurementMark>& marks)
{
    if (build.page == MeasurementPage::Intervals) {
        // One trace per entry of `kIntervalPageTraces`, each with its lead, base and bottom.
        std::array<MeasurementPicture::Trace, kIntervalPageTraces.size()> traces{};
        for (std::size_t i = 0; i < traces.size(); ++i)
            traces[i] = {kIntervalPageTraces[i].lead, kIntervalPageTraces[i].base,
                         kIntervalPageTraces[i].bottom};
        m_picture.build(traces, build.columns(), build.timeLabels());
    } else {
        // The ST page draws a single trace, the session's ST lead.
        const MeasurementPicture::Trace trace{build.stLead, kStImageBase, kStTraceBottom};
        m_picture.build({&trace, 1}, build.columns(), build.timeLabels());
    }
    // The marks the session already holds are drawn again on the new picture, so a rebuilt page
    // keeps them.
    for (const MeasurementMark& mark : marks)
        drawMark(mark);
    // The cursor image follows at once and is shown.
    m_picture.syncCursor();
    m_showCursor = true;
    update();
}

void MeasurementOverlay::drawMark(const MeasurementMark& mark)
{
    // Shown on the cursor image at the next mouse move.
    const MarkGeometry& g = markGeometry(mark.shape);
    m_picture.drawMark(QLine(mark.at + g.lineFrom, mark.at + g.lineTo), mark.at + g.label, mark.label);
}

void MeasurementOverlay::moveCrosshair(QPoint point)
{
    // The crosshair is clipped to the visible rectangle in picture coordinates, with its origin at
    // the scroll and its size from the extent. The returned region is in picture coordinates too.
    const QRegion changed = m_picture.drawCrosshair(point, QRect(m_scroll, m_extent));
    // On the first move after the marks were shown, the whole widget is repainted because the
    // painted image changes.
    if (!m_showCursor) {
        m_showCursor = true;
        update();
        return;
    }
    // Picture to widget coordinates. With scroll (100, 0), a change at picture x 150 repaints
    // widget x 50.
    update(changed.translated(-m_scroll));
}

void MeasurementOverlay::paintEvent(QPaintEvent* event)
{
    const QImage& picture = m_showCursor ? m_picture.cursor() : m_picture.marks();
    QPainter painter(this);
    // The picture's rectangle in widget coordinates. With a picture 3000 wide and scroll x 100, it
    // spans widget x -100 to 2899.
    const QRect shown = picture.rect().translated(-m_scroll);
    for (const QRect& r : event->region()) {
        const QRect inside = r.intersected(shown);
        // Any part of the region past the picture's edge is painted white.
        if (inside != r)
            painter.fillRect(r, Qt::white);
        if (!inside.isEmpty())
            painter.drawImage(inside.topLeft(), picture, inside.translated(m_scroll));
    }
}

void MeasurementOverlay::mouseMoveEvent(QMouseEvent* event)
{
    // The session gets the widget point together with the scroll and does the conversion itself.
    m_session.mouseMove(event->position().toPoint(), m_scroll);
}

void MeasurementOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void MeasurementOverlay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_session.nudge(-1, 0);
        break;
    case Qt::Key_Right:
        m_session.nudge(1, 0);
        break;
    case Qt::Key_Up:
        m_session.nudge(0, -1);
        break;
    case Qt::Key_Down:
        m_session.nudge(0, 1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT clicked();
        break;
    case Qt::Key_Backspace:
        Q_EMIT undoRequested();
        break;
    default:
        // Other keys go to QWidget, and the return skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace quorvex
