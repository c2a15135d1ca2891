// `ProgressBar1`'s moving bar while acquiring: it moves at its own pace, with no animation of the
// style behind it (which would repaint it 60 times a second), and stops when the bar is a plain
// one again.
#include "app/marqueeprogressbar.h"

#include <QEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// Counts what the bar is sent: its paints and the style's animation frames.
class EventCount : public QObject
{
public:
    int paints = 0;
    int styleFrames = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        styleFrames += event->type() == QEvent::StyleAnimationUpdate ? 1 : 0;
        return false;
    }
};

TEST(MarqueeProgressBar, MovesAtItsOwnPaceWithoutTheStylesAnimation)
{
    MarqueeProgressBar bar;
    bar.setTextVisible(false);
    bar.setFixedSize(260, 22);
    bar.setRange(0, 0);
    EventCount events;
    bar.installEventFilter(&events);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    const QImage first = bar.grab().toImage();
    events.paints = 0;
    const int waitMs = 600;
    QTest::qWait(waitMs);
    const int paints = events.paints;
    const QImage later = bar.grab().toImage();
    EXPECT_NE(first, later) << "the block moves";
    EXPECT_GE(paints, 2);
    EXPECT_LE(paints, waitMs / MarqueeProgressBar::kFrameMs + 2);
    EXPECT_EQ(events.styleFrames, 0);

    // A plain bar again: still, and nothing is shown anew.
    bar.setRange(0, 100);
    bar.setValue(30);
    QCoreApplication::processEvents();
    const QImage still = bar.grab().toImage();
    events.paints = 0;
    QTest::qWait(3 * MarqueeProgressBar::kFrameMs);
    EXPECT_EQ(events.paints, 0);
    EXPECT_EQ(events.styleFrames, 0);
    EXPECT_EQ(bar.grab().toImage(), still);
    EXPECT_NE(still, later);
}

} // namespace
} // namespace quorvex
