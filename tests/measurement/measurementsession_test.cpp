#include "capture/leadsamples.h"
#include "measurement/computations.h"
#include "measurement/measurementsession.h"
#include "measurement/measurementset.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace quorvex {
namespace {

using enum Lead;

// The session over a recording whose D1 is 100, aVF 200 and every other lead 300, with what it
// announced.
class MeasurementSessionTest : public ::testing::Test
{
protected:
    MeasurementSessionTest()
    {
        for (int k = 0; k < kLeadCount; ++k) {
            const int value = k == leadIndex(D1) ? 100 : k == leadIndex(aVF) ? 200 : 300;
            std::fill_n(samples.lead() + k * LeadSamples::kSamplesPerLead, LeadSamples::kSamplesPerLead,
                        value);
        }
        QObject::connect(&session, &MeasurementSession::markPlaced,
                         [this](const MeasurementMark& m) { marks.push_back(m); });
        session.setOn(true);
    }

    // A click at a client point, the picture not scrolled.
    void clickAt(int x, int y, QPoint scroll = {})
    {
        session.mouseMove(QPoint(x, y), scroll);
        session.click();
    }

    LeadSamples samples;
    MeasurementSet set;
    MeasurementSession session{set, samples};
    std::vector<MeasurementMark> marks;
};

TEST_F(MeasurementSessionTest, IntervalClicksFollowTheStepTable)
{
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no inicio da P"));
    for (int step = 0; step < kIntervalStepCount; ++step) {
        const MeasurementStep& s = kIntervalStepTable[std::size_t(step)];
        ASSERT_EQ(session.intervalStep(), step);
        EXPECT_EQ(session.prompt(), QString::fromUtf8(s.prompt));
        clickAt(100 + 10 * step, 200 + step);
        EXPECT_EQ(set.points.x(s.slot), 100 + 10 * step) << step;
        EXPECT_EQ(set.points.y(s.slot), 200 + step) << step;
        ASSERT_EQ(marks.size(), std::size_t(step + 1));
        EXPECT_EQ(marks.back().label, QString::fromUtf8(s.label));
        EXPECT_EQ(marks.back().shape, s.mark);
        EXPECT_EQ(session.snapLead(), s.snapAfter);
    }
    EXPECT_EQ(session.prompt(), QStringLiteral("Fim de medições de intervalos"));
    // The start of T is kept in slot 8, its end in slot 4.
    EXPECT_EQ(set.points.x(PointTable::TStart), 140);
    EXPECT_EQ(set.points.x(PointTable::TEnd), 150);
    // The computations ran: P after step 1, the axes after step 10.
    EXPECT_FALSE(set.intervals[Interval::P].isEmpty());
    EXPECT_FALSE(set.intervals[Interval::SAT].isEmpty());

    // A click at step 11 changes nothing.
    const PointTable before = set.points;
    clickAt(900, 300);
    EXPECT_EQ(session.intervalStep(), kIntervalStepCount);
    EXPECT_EQ(set.points, before);
    EXPECT_EQ(marks.size(), std::size_t(kIntervalStepCount));
}

TEST_F(MeasurementSessionTest, ClicksCountOnlyInTheBandOfAnEditableExamWithTheModeOn)
{
    const struct
    {
        const char* name;
        QPoint client;
        QPoint scroll;
        bool editable;
        bool on;
    } refused[] = {
        {"AboveTheBand", {100, 50}, {}, true, true},
        {"BelowTheBand", {100, 500}, {0, 100}, true, true},
        {"NotEditable", {100, 200}, {}, false, true},
        {"ModeOff", {100, 200}, {}, true, false},
    };
    for (const auto& c : refused) {
        session.setEditable(c.editable);
        session.setOn(c.on);
        clickAt(c.client.x(), c.client.y(), c.scroll);
        EXPECT_EQ(session.intervalStep(), 0) << c.name;
        EXPECT_EQ(set.points.x(PointTable::PStart), 0) << c.name;
    }
    session.setEditable(true);
    session.setOn(true);
    clickAt(100, 51, {7, 0});
    EXPECT_EQ(session.intervalStep(), 1);
    EXPECT_EQ(set.points.x(PointTable::PStart), 107); // the picture's x: client x plus the scroll
}

TEST_F(MeasurementSessionTest, WithoutTheFreeCursorTheLineFollowsTheSnapLead)
{
    session.setFreeCursor(false);
    session.mouseMove(QPoint(10, 300), QPoint(0, 40));
    EXPECT_EQ(session.cursor(), QPoint(10, kD1ImageBase - 100));
    for (int step = 0; step < 10; ++step)
        clickAt(10, 300);
    EXPECT_EQ(session.snapLead(), aVF);
    session.mouseMove(QPoint(10, 300), {});
    EXPECT_EQ(session.cursor().y(), kAvfImageBase - 200);

    session.choose(MeasurementPage::StLevel, V2);
    session.mouseMove(QPoint(10, 300), {});
    EXPECT_EQ(session.cursor().y(), kStImageBase - 300);

    session.setFreeCursor(true);
    session.mouseMove(QPoint(10, 300), QPoint(0, 40));
    EXPECT_EQ(session.cursor().y(), 340);
}

TEST_F(MeasurementSessionTest, StPageTakesTheBaselineThenTheJPointOfEveryLead)
{
    session.choose(MeasurementPage::StLevel, V2);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha base"));
    clickAt(300, 400);
    EXPECT_EQ(set.points.x(PointTable::StBaseline), 300);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no ponto J"));
    clickAt(340, 380);
    EXPECT_EQ(session.stStep(), 2);
    EXPECT_EQ(session.prompt(), QStringLiteral("Desnivel ST medido"));
    for (const QString& level : set.st)
        EXPECT_FALSE(level.isEmpty());
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1].label, QStringLiteral("J"));
    EXPECT_EQ(marks[2].label, QStringLiteral("Pto Y"));

    clickAt(360, 380);
    EXPECT_EQ(session.stStep(), 2);
    EXPECT_EQ(session.prompt(), QStringLiteral("   "));
    EXPECT_EQ(marks.size(), 3u);

    // The same lead again keeps the step; another lead starts the page again.
    session.choose(MeasurementPage::StLevel, V2);
    EXPECT_EQ(session.stStep(), 2);
    session.choose(MeasurementPage::StLevel, V3);
    EXPECT_EQ(session.stStep(), 0);
    // The interval page was not touched.
    EXPECT_EQ(session.intervalStep(), 0);
}

TEST_F(MeasurementSessionTest, AcquisitionGoingOffStartsTheIntervalsAgainButKeepsThePoints)
{
    clickAt(100, 200);
    clickAt(110, 200);
    session.setOn(false);
    session.resetIntervalStep();
    session.setOn(true);
    EXPECT_EQ(session.intervalStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no inicio da P"));
    EXPECT_EQ(set.points.x(PointTable::PEnd), 110);
}

} // namespace
} // namespace quorvex
