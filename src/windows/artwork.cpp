#include "windows/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvex {

namespace {

// One heartbeat as a polyline across the given rectangle.
QPainterPath heartbeat(const QRectF& r)
{
    const double y0 = r.center().y();
    const double h = r.height() / 2;
    const double w = r.width();
    const QList<QPointF> shape = {
        {0.00, 0.0},  {0.18, 0.0}, {0.24, -0.12}, {0.30, 0.0},   {0.38, 0.0}, {0.41, 0.15}, {0.45, -0.95},
        {0.49, 0.45}, {0.53, 0.0}, {0.64, 0.0},   {0.72, -0.25}, {0.80, 0.0}, {1.00, 0.0},
    };
    QPainterPath path;
    path.moveTo(r.left() + shape[0].x() * w, y0 + shape[0].y() * h);
    for (const QPointF& p : shape)
        path.lineTo(r.left() + p.x() * w, y0 + p.y() * h);
    return path;
}

} // namespace

QImage aboutEmblem(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xF8, 0xFB));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xDB, 0xFF, 0xDB), 1));
    for (int x = 0; x < size; x += 8)
        p.drawLine(x, 0, x, size);
    for (int y = 0; y < size; y += 8)
        p.drawLine(0, y, size, y);
    p.setPen(QPen(QColor(0x00, 0x00, 0x40), 3));
    p.drawPath(heartbeat(QRectF(size * 0.05, size * 0.2, size * 0.9, size * 0.6)));
    return image;
}

QImage aboutFullPicture(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(0x0B, 0x2F, 0x55));
    g.setColorAt(1, QColor(0x1B, 0x6C, 0x8F));
    p.fillRect(image.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9E, 0xF0, 0xC8), 4));
    p.drawPath(heartbeat(QRectF(size * 0.05, size * 0.15, size * 0.9, size * 0.45)));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(size / 9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, int(size * 0.55), size, size / 6), Qt::AlignCenter, QStringLiteral("Lumora"));
    return image;
}

QImage logoPlaceholder(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 2, Qt::DashLine));
    p.drawRect(image.rect().adjusted(4, 4, -5, -5));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(std::max(12, height / 10));
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Logotipo"));
    return image;
}

} // namespace quorvex
