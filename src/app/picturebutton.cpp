#include "app/picturebutton.h"

#include <QMouseEvent>

namespace quorvex {

PictureButton::PictureButton(QWidget* parent) : QLabel(parent) {}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    event->accept();
    Q_EMIT clicked();
}

} // namespace quorvex
