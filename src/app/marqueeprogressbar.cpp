/*
 * Paints the busy state (range 0..0) as a style-drawn block sliding across a cached groove,
 * repainted only when the frame timer fires. paintEvent picks either this marquee or the base
 * class's painting. paintMarquee starts the timer and the clock when they are idle and rebuilds
 * both pixmaps through drawPieces whenever the groove is empty. Resize, palette, style and enable
 * changes empty the groove. Hiding, or painting while not busy, stops the timer.
 */
#include "app/marqueeprogressbar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>

namespace quorvex {

MarqueeProgressBar::MarqueeProgressBar(QWidget* parent) : QProgressBar(parent)
{
    m_frame.setInterval(kFrameMs);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void MarqueeProgressBar::paintEvent(QPaintEvent* event)
{
    if (busy()) {
        paintMarquee();
        return;
    }
    // Invalidating the clock means the next busy spell starts the block again from the track's
    // left side instead of mid-crossing.
    m_frame.stop();
    m_moving.invalidate();
    QProgressBar::paintEvent(event);
}

void MarqueeProgressBar::hideEvent(QHideEvent* event)
{
    m_frame.stop();
    QProgressBar::hideEvent(event);
}

void MarqueeProgressBar::resizeEvent(QResizeEvent* event)
{
    // An empty groove makes the next marquee paint redraw both pieces, because the block's size
    // follows the track.
    m_groove = QPixmap();
    QProgressBar::resizeEvent(event);
}

void MarqueeProgressBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::EnabledChange)
        m_groove = QPixmap();
    QProgressBar::changeEvent(event);
}

void MarqueeProgressBar::paintMarquee()
{
    // Shown again after the next frame's time, as long as the bar stays busy and visible.
    if (!m_frame.isActive())
        m_frame.start();
    if (!m_moving.isValid())
        m_moving.start();
    if (m_groove.isNull())
        drawPieces();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_groove);
    // The block pixmap is sized in device pixels, so its width is divided back to logical pixels.
    const int blockWidth = int(m_block.width() / m_block.devicePixelRatio());
    const qint64 along = m_moving.elapsed() % kCrossingMs;
    // The block enters from fully left of the track and leaves past its right edge, and the clip
    // hides the overflow. With left 2, width 200 and block 50, at 1000 of 2000 ms x = 2 - 50 +
    // 250*1000/2000 = 77.
    const int x = m_track.left() - blockWidth + int((m_track.width() + blockWidth) * along / kCrossingMs);
    painter.setClipRect(m_track);
    painter.drawPixmap(x, m_track.top(), m_block);
}

void MarqueeProgressBar::drawPieces()
{
    const qreal ratio = devicePixelRatioF();
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Drawn as a still bar: the style starts no animation of its own for it.
    option.styleObject = nullptr;
    // Range 0..1 with progress 0 draws an empty groove; setting progress to 1 below fills the
    // whole block.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;

    m_groove = QPixmap(size() * ratio);
    m_groove.setDevicePixelRatio(ratio);
    m_groove.fill(Qt::transparent);
    {
        QPainter painter(&m_groove);
        style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    }

    m_track = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    // The block is a quarter of the track's width and at least one pixel each way, so a tiny bar
    // still gets a pixmap.
    const QSize block(std::max(1, m_track.width() / 4), std::max(1, m_track.height()));
    option.rect = QRect(QPoint(0, 0), block);
    option.progress = 1;
    m_block = QPixmap(block * ratio);
    m_block.setDevicePixelRatio(ratio);
    m_block.fill(Qt::transparent);
    {
        QPainter painter(&m_block);
        style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
    }
}

} // namespace quorvex
