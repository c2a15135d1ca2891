#pragma once

#include <QLabel>

namespace quorvex {

// A picture that acts on a left click (`Image3`, `Image1`).
class PictureButton : public QLabel
{
    Q_OBJECT

public:
    explicit PictureButton(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace quorvex
