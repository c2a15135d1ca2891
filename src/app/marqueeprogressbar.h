#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>

namespace quorvex {

// A progress bar whose busy state (range 0..0, the moving bar while acquiring) is a block that
// crosses the groove again and again, shown anew kFrameMs apart by a timer of its own. The style's
// own busy bar repaints 60 times a second and hands its stripes to the toolkit's worker threads at
// every frame, which cost a recording more than all the rest of the window. The groove and the
// block are drawn by the style once per size, palette or style and then only copied.
class MarqueeProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr int kFrameMs = 80;
    // The time the block takes to cross the groove.
    static constexpr int kCrossingMs = 2000;

    explicit MarqueeProgressBar(QWidget* parent = nullptr);

    bool busy() const { return minimum() == 0 && maximum() == 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintMarquee();
    void drawPieces();

    QTimer m_frame;
    QElapsedTimer m_moving;
    QPixmap m_groove;
    QPixmap m_block;
    // Where the block runs, inside the groove.
    QRect m_track;
};

} // namespace quorvex
