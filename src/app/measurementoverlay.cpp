#include "app/measurementoverlay.h"

#include "measurement/measurementsession.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

namespace quorvex {

MeasurementOverlay::MeasurementOverlay(MeasurementSession& session, QWidget& area)
    : QWidget(&area), m_session(session)
{
    setObjectName(QStringLiteral("measurementOverlay"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    hide();
    lower();
}

void MeasurementOverlay::setScroll(QPoint scroll)
{
    m_scroll = scroll;
    update();
}

void MeasurementOverlay::removeCrosshairIfOutside()
{
    if (!m_session.isOn() || !m_session.crosshairShown() || window()->geometry().contains(QCursor::pos()))
        return;
    m_session.crosshairRemoved();
    update();
}

void MeasurementOverlay::paintEvent(QPaintEvent*)
{
    if (!m_picture)
        return;
    QPainter painter(this);
    painter.drawImage(-m_scroll.x(), -m_scroll.y(), *m_picture);
}

void MeasurementOverlay::mouseMoveEvent(QMouseEvent* event)
{
    m_session.mouseMove(event->position().toPoint(), m_scroll);
}

void MeasurementOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_session.click();
}

} // namespace quorvex
