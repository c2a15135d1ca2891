#include "capture/leadsamples.h"
#include "measurement/computations.h"
#include "measurement/measurementsession.h"
#include "measurement/measurementset.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvex {
namespace {

using enum Lead;

// What the session announced.
struct Announced
{
    std::vector<MeasurementMark> marks;
    std::vector<ResultGroups> results;
    std::vector<PictureBuild> builds;
    std::vector<std::vector<MeasurementMark>> rebuiltMarks;
    std::vector<MeasurementPage> restarts;
};

// The session over a recording whose D1 is 100, aVF 200 and every other lead 300, in the mode on
// the interval page, with what it announced.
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
                         [this](const MeasurementMark& m) { seen.marks.push_back(m); });
        QObject::connect(&session, &MeasurementSession::resultsChanged,
                         [this](ResultGroups g) { seen.results.push_back(g); });
        QObject::connect(&session, &MeasurementSession::pictureRebuilt,
                         [this](const PictureBuild& b, const std::vector<MeasurementMark>& m) {
                             seen.builds.push_back(b);
                             seen.rebuiltMarks.push_back(m);
                         });
        QObject::connect(&session, &MeasurementSession::restarted,
                         [this](MeasurementPage p) { seen.restarts.push_back(p); });
        session.enter(D2);
    }

    // A click at a client point, the picture not scrolled.
    void clickAt(int x, int y, QPoint scroll = {})
    {
        session.mouseMove(QPoint(x, y), scroll);
        session.click();
    }
    // The interval steps before `steps` clicked, step i at (100 + 10 i, 200 + i).
    void clickIntervalSteps(int steps)
    {
        for (int i = 0; i < steps; ++i)
            clickAt(100 + 10 * i, 200 + i);
    }
    void forget() { seen = {}; }

    LeadSamples samples;
    MeasurementSet set;
    MeasurementSession session{set, samples};
    Announced seen;
};

// One row of the interval page's step table, as the operator meets it.
struct IntervalStepCase
{
    int step;
    const char* promptBefore;
    int slot; // where the point is kept: x in row X, y in row Y
    MarkShape mark;
    const char* label;
    ResultGroups results;
    // A result text the click writes, with step i clicked at x = 100 + 10 i.
    std::optional<Interval> interval;
    const char* text;
    // An extreme the click stores in row X (D1), or -1.
    int extremeSlot;
    Lead snapAfter;
};

void PrintTo(const IntervalStepCase& c, std::ostream* os)
{
    *os << "step " << c.step;
}

class IntervalStepTable : public MeasurementSessionTest,
                          public ::testing::WithParamInterface<IntervalStepCase>
{};

TEST_P(IntervalStepTable, ClickStoresDrawsComputesAndSnaps)
{
    const IntervalStepCase& c = GetParam();
    clickIntervalSteps(c.step);
    ASSERT_EQ(session.intervalStep(), c.step);
    EXPECT_EQ(session.prompt(), QString::fromUtf8(c.promptBefore));
    forget();

    const int x = 100 + 10 * c.step;
    clickAt(x, 200 + c.step);
    EXPECT_EQ(set.points.x(c.slot), x);
    EXPECT_EQ(set.points.y(c.slot), 200 + c.step);
    ASSERT_EQ(seen.marks.size(), 1u);
    EXPECT_EQ(seen.marks[0], (MeasurementMark{c.mark, QString::fromUtf8(c.label), {x, 200 + c.step}}));
    if (c.results) {
        EXPECT_EQ(seen.results, std::vector<ResultGroups>{c.results});
    } else {
        EXPECT_TRUE(seen.results.empty());
    }
    if (c.interval) {
        EXPECT_EQ(set.intervals[*c.interval], QString::fromUtf8(c.text));
    }
    if (c.extremeSlot >= 0) {
        EXPECT_EQ(set.points.x(c.extremeSlot), kD1ImageBase - 100);
    }
    if (c.results & ResultGroup::Amplitudes) {
        for (const auto& row : set.amplitudes)
            EXPECT_EQ(row[aVR], QStringLiteral("+ 0.00"));
    }
    EXPECT_EQ(session.snapLead(), c.snapAfter);
    EXPECT_EQ(session.intervalStep(), c.step + 1);
    // The mark waits for the next mouse move: the picture is not built again.
    EXPECT_TRUE(seen.builds.empty());
}

constexpr ResultGroups kNone{};
constexpr ResultGroups kIntervals = ResultGroup::Intervals;

INSTANTIATE_TEST_SUITE_P(
    Steps, IntervalStepTable,
    ::testing::Values(
        IntervalStepCase{0, "Posicione cursor no inicio da P", 0, MarkShape::P, "P", kNone, {}, "", -1, D1},
        IntervalStepCase{1, "Posicione cursor no final da P", 1, MarkShape::P, "P", kIntervals, Interval::P,
                         "0.042s", PointTable::PMax, D1},
        IntervalStepCase{2, "Posicione cursor no inicio do complexo QRS", 2, MarkShape::P, "Q", kIntervals,
                         Interval::PRi, "0.083s", -1, D1},
        IntervalStepCase{3, "Posicione cursor no final da S", 3, MarkShape::P, "S", kIntervals, Interval::QRS,
                         "0.042s", PointTable::RMin, D1},
        // The start of T is kept in slot 8, its end in slot 4.
        IntervalStepCase{4, "Posicione cursor no inicio da T", 8, MarkShape::P, "T", kNone, {}, "", -1, D1},
        IntervalStepCase{5, "Posicione cursor no final da T", 4, MarkShape::P, "T", kIntervals, Interval::QT,
                         "0.125s", -1, D1},
        IntervalStepCase{6,
                         "Posicione cursor na primeira RR",
                         5,
                         MarkShape::R,
                         "RR1",
                         kNone,
                         {},
                         "",
                         PointTable::TMax,
                         D1},
        IntervalStepCase{7, "Posicione cursor na segunda RR", 6, MarkShape::R, "RR2", kNone, {}, "", -1, D1},
        IntervalStepCase{8, "Posicione cursor na terceira RR", 7, MarkShape::R, "RR3", kIntervals,
                         Interval::FC, "1440 bpm", -1, D1},
        IntervalStepCase{9,
                         "Posicione cursor na linha base D1",
                         10,
                         MarkShape::Baseline,
                         "Linha D1",
                         ResultGroup::Amplitudes,
                         {},
                         "",
                         -1,
                         aVF},
        IntervalStepCase{10, "Posicione cursor na linha Base de aVF", 11, MarkShape::Baseline, "Linha aVF",
                         kIntervals, Interval::SAP, "-128°", -1, aVF}));

TEST_F(MeasurementSessionTest, AfterTheLastStepTheIntervalPageIsDoneAndAClickChangesNothing)
{
    clickIntervalSteps(kIntervalStepCount);
    EXPECT_EQ(session.prompt(), QStringLiteral("Fim de medições de intervalos"));
    // The three RR marks also give QTc and RR; the aVF extremes came with the first R.
    EXPECT_EQ(set.intervals[Interval::QTc], QStringLiteral("0.612s"));
    EXPECT_EQ(set.intervals[Interval::RR], QStringLiteral("0.042s"));
    EXPECT_EQ(set.points.y(PointTable::PMax), kAvfImageBase - 200);
    EXPECT_EQ(set.intervals[Interval::SAQRS], QStringLiteral("-148°"));

    const PointTable points = set.points;
    const auto intervals = set.intervals;
    forget();
    clickAt(900, 300);
    EXPECT_EQ(session.intervalStep(), kIntervalStepCount);
    EXPECT_EQ(set.points, points);
    EXPECT_EQ(set.intervals, intervals);
    EXPECT_EQ(session.prompt(), QStringLiteral("Fim de medições de intervalos"));
    EXPECT_TRUE(seen.marks.empty());
    EXPECT_TRUE(seen.results.empty());
}

// One row of the ST page's table.
struct StStepCase
{
    int step;
    const char* promptBefore;
    std::vector<MeasurementMark> marks; // at the click (300, 400) on V2's page
    ResultGroups results;
    const char* promptAfter;
    int stepAfter;
};

void PrintTo(const StStepCase& c, std::ostream* os)
{
    *os << "ST step " << c.step;
}

class StStepTable : public MeasurementSessionTest, public ::testing::WithParamInterface<StStepCase>
{};

TEST_P(StStepTable, ClickFollowsTheStTable)
{
    const StStepCase& c = GetParam();
    session.choose(MeasurementPage::StLevel, V2);
    for (int i = 0; i < c.step; ++i)
        clickAt(200 + 100 * i, 400);
    ASSERT_EQ(session.stStep(), c.step);
    EXPECT_EQ(session.prompt(), QString::fromUtf8(c.promptBefore));
    const PointTable before = set.points;
    forget();

    clickAt(300, 400);
    EXPECT_EQ(seen.marks, c.marks);
    if (c.results) {
        EXPECT_EQ(seen.results, std::vector<ResultGroups>{c.results});
    } else {
        EXPECT_TRUE(seen.results.empty());
    }
    EXPECT_EQ(session.prompt(), QString::fromUtf8(c.promptAfter));
    EXPECT_EQ(session.stStep(), c.stepAfter);
    PointTable expected = before;
    if (c.step == 0) {
        expected.x(PointTable::StBaseline) = 300;
        expected.y(PointTable::StBaseline) = 400;
    } else if (c.step == 1) {
        // The J point's x, and the level of V6 20 samples after it; its baseline level too.
        expected.y(PointTable::JPoint) = 300;
        expected.x(PointTable::JPoint) = kStImageBase - 300;
        expected.y(PointTable::StBaseline) = kStImageBase - 300;
        for (const QString& level : set.st)
            EXPECT_EQ(level, QStringLiteral("+ 0.00"));
    }
    EXPECT_EQ(set.points, expected);
    // The interval page is not touched.
    EXPECT_EQ(session.intervalStep(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StStepTable,
    ::testing::Values(StStepCase{0,
                                 "Posicione cursor na linha base",
                                 {{MarkShape::Baseline, QStringLiteral("Linha base"), {300, 400}}},
                                 {},
                                 "Posicione cursor no ponto J",
                                 1},
                      StStepCase{1,
                                 "Posicione cursor no ponto J",
                                 {{MarkShape::J, QStringLiteral("J"), {300, 400}},
                                  {MarkShape::PointY, QStringLiteral("Pto Y"), {300, 400}}},
                                 ResultGroup::StLevels,
                                 "Desnivel ST medido",
                                 2},
                      StStepCase{2, "Desnivel ST medido", {}, {}, "   ", 2}));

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
        if (c.on)
            session.enter(D2);
        else
            session.leave();
        forget();
        clickAt(c.client.x(), c.client.y(), c.scroll);
        EXPECT_EQ(session.intervalStep(), 0) << c.name;
        EXPECT_EQ(set.points, PointTable{}) << c.name;
        EXPECT_TRUE(seen.marks.empty()) << c.name;
    }
    session.setEditable(true);
    session.enter(D2);
    clickAt(100, 51, {7, 0});
    EXPECT_EQ(session.intervalStep(), 1);
    EXPECT_EQ(set.points.x(PointTable::PStart), 107); // the picture's x: client x plus the scroll
}

TEST_F(MeasurementSessionTest, WithoutTheFreeCursorTheLineFollowsTheSnapLead)
{
    session.setFreeCursor(false);
    session.mouseMove(QPoint(10, 300), QPoint(0, 40));
    EXPECT_EQ(session.cursor(), QPoint(10, kD1ImageBase - 100));
    clickIntervalSteps(10);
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

TEST_F(MeasurementSessionTest, EnteringBuildsEightSecondsWithTheMarksPlacedAndResumesTheStep)
{
    ASSERT_EQ(seen.builds.size(), 1u);
    EXPECT_EQ(seen.builds[0], (PictureBuild{MeasurementPage::Intervals, D2, false}));
    EXPECT_EQ(seen.builds[0].columns(), 1920);
    EXPECT_TRUE(seen.builds[0].timeLabels());
    EXPECT_TRUE(seen.rebuiltMarks[0].empty());

    clickIntervalSteps(10);
    session.leave();
    forget();
    session.enter(V4);
    ASSERT_EQ(seen.builds.size(), 1u);
    EXPECT_EQ(seen.builds[0].stLead, V4);
    ASSERT_EQ(seen.rebuiltMarks[0].size(), 10u);
    EXPECT_EQ(seen.rebuiltMarks[0][9],
              (MeasurementMark{MarkShape::Baseline, QStringLiteral("Linha D1"), {190, 209}}));
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha Base de aVF"));
    EXPECT_EQ(session.snapLead(), aVF);

    // On the ST page: the ST lead's trace without time labels, and the ST page's prompt.
    session.leave();
    session.choose(MeasurementPage::StLevel, V4);
    forget();
    session.enter(V4);
    EXPECT_EQ(seen.builds[0], (PictureBuild{MeasurementPage::StLevel, V4, false}));
    EXPECT_FALSE(seen.builds[0].timeLabels());
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha base"));
}

TEST_F(MeasurementSessionTest, UndoStepsBackRedrawsTheEarlierMarksAndKeepsPointsAndResults)
{
    clickIntervalSteps(4);
    const PointTable points = set.points;
    const auto intervals = set.intervals;
    forget();
    session.undo();
    EXPECT_EQ(session.intervalStep(), 3);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no final da S"));
    ASSERT_EQ(seen.builds.size(), 1u);
    EXPECT_TRUE(seen.builds[0].full);
    EXPECT_EQ(seen.builds[0].columns(), 3000);
    ASSERT_EQ(seen.rebuiltMarks[0].size(), 3u);
    EXPECT_EQ(seen.rebuiltMarks[0][2].label, QStringLiteral("Q"));
    EXPECT_EQ(set.points, points);
    EXPECT_EQ(set.intervals, intervals);

    // The next click at that step overwrites it.
    clickAt(136, 203);
    EXPECT_EQ(set.points.x(PointTable::QrsEnd), 136);
    EXPECT_EQ(set.intervals[Interval::QRS], QStringLiteral("0.067s"));
}

TEST_F(MeasurementSessionTest, UndoAtStepZeroKeepsStepZeroWithoutMarks)
{
    clickAt(100, 200);
    session.undo();
    forget();
    session.undo();
    EXPECT_EQ(session.intervalStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no inicio da P"));
    ASSERT_EQ(seen.rebuiltMarks.size(), 1u);
    EXPECT_TRUE(seen.rebuiltMarks[0].empty());
}

TEST_F(MeasurementSessionTest, AStartOfPAtZeroSuppressesTheRedrawnIntervalMarks)
{
    const struct
    {
        const char* name;
        int firstX;
        std::size_t undoMarks;
        std::size_t pageMarks;
    } cases[] = {{"StartOfPAtZero", 0, 0, 0}, {"StartOfPPlaced", 60, 3, 11}};
    for (const auto& c : cases) {
        session.restart();
        clickAt(c.firstX, 200);
        clickIntervalSteps(3);
        forget();
        session.undo();
        ASSERT_EQ(seen.rebuiltMarks.size(), 1u) << c.name;
        EXPECT_EQ(seen.rebuiltMarks[0].size(), c.undoMarks) << c.name;
        // The prompt follows the step gone back to either way.
        EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no final da S")) << c.name;
        session.choose(MeasurementPage::Intervals, D2);
        ASSERT_EQ(seen.rebuiltMarks.size(), 2u) << c.name;
        // Every interval mark, those not placed again at x 0.
        EXPECT_EQ(seen.rebuiltMarks[1].size(), c.pageMarks) << c.name;
    }
}

TEST_F(MeasurementSessionTest, StPageRedrawsItsMarksAndAnotherLeadStartsItAgainKeepingTheLevels)
{
    session.choose(MeasurementPage::StLevel, V2);
    clickAt(300, 400);
    clickAt(340, 380);
    const auto levels = set.st;
    ASSERT_FALSE(levels[V6].isEmpty());

    // The same lead again keeps the step; the marks are drawn at the stored points.
    forget();
    session.choose(MeasurementPage::StLevel, V2);
    EXPECT_EQ(session.stStep(), 2);
    EXPECT_EQ(session.prompt(), QStringLiteral("Desnivel ST medido"));
    ASSERT_EQ(seen.builds.size(), 1u);
    EXPECT_EQ(seen.builds[0], (PictureBuild{MeasurementPage::StLevel, V2, true}));
    const int baselineLevel = kStImageBase - 300;
    const int pointJ = kStImageBase - 300;
    EXPECT_EQ(seen.rebuiltMarks[0],
              (std::vector<MeasurementMark>{
                  {MarkShape::Baseline, QStringLiteral("Linha base"), {300, baselineLevel}},
                  {MarkShape::Baseline, QStringLiteral("Linha base"), {300, baselineLevel}},
                  {MarkShape::J, QStringLiteral("J"), {340, pointJ}},
                  {MarkShape::PointY, QStringLiteral("Pto Y"), {340, pointJ}},
              }));

    // Another lead: the ST page starts again, the levels stay.
    session.choose(MeasurementPage::StLevel, V3);
    EXPECT_EQ(session.stStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha base"));
    EXPECT_EQ(set.st, levels);
    EXPECT_EQ(session.stLead(), V3);

    // Undo at ST step 1 draws the baseline again.
    clickAt(320, 410);
    forget();
    session.undo();
    session.undo();
    EXPECT_EQ(session.stStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha base"));
    clickAt(320, 410);
    clickAt(360, 410);
    forget();
    session.undo();
    EXPECT_EQ(session.stStep(), 1);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no ponto J"));
    ASSERT_EQ(seen.rebuiltMarks.size(), 1u);
    ASSERT_EQ(seen.rebuiltMarks[0].size(), 1u);
    EXPECT_EQ(seen.rebuiltMarks[0][0].shape, MarkShape::Baseline);
}

TEST_F(MeasurementSessionTest, RestartOfAPageKeepsTheOtherPagesValues)
{
    clickIntervalSteps(kIntervalStepCount);
    session.choose(MeasurementPage::StLevel, V2);
    clickAt(300, 400);
    clickAt(340, 380);
    const auto intervals = set.intervals;
    const auto levels = set.st;

    // The ST page: its texts and step go, the interval page's values and every point stay.
    const PointTable points = set.points;
    forget();
    session.restart();
    EXPECT_EQ(seen.restarts, std::vector<MeasurementPage>{MeasurementPage::StLevel});
    EXPECT_EQ(session.stStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor na linha base"));
    for (const QString& level : set.st)
        EXPECT_TRUE(level.isEmpty());
    EXPECT_EQ(set.intervals, intervals);
    EXPECT_EQ(set.points, points);
    EXPECT_EQ(session.intervalStep(), kIntervalStepCount);
    ASSERT_EQ(seen.builds.size(), 1u);
    EXPECT_FALSE(seen.builds[0].full);

    // The interval page: its texts, amplitudes, step and every point go, the ST texts stay.
    clickAt(300, 400);
    clickAt(340, 380);
    session.choose(MeasurementPage::Intervals, V2);
    forget();
    session.restart();
    EXPECT_EQ(seen.restarts, std::vector<MeasurementPage>{MeasurementPage::Intervals});
    EXPECT_EQ(session.intervalStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no inicio da P"));
    EXPECT_EQ(session.snapLead(), D1);
    EXPECT_EQ(set.points, PointTable{});
    for (const QString& t : set.intervals)
        EXPECT_TRUE(t.isEmpty());
    for (const auto& row : set.amplitudes)
        EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](const QString& t) { return t.isEmpty(); }));
    EXPECT_EQ(set.st, levels);
    EXPECT_EQ(session.stStep(), 2);
}

TEST_F(MeasurementSessionTest, KeysMoveTheCrosshairBySamplesAndUnitsInsideTheView)
{
    session.setViewSize(QSize(800, 600));
    session.mouseMove(QPoint(100, 200), QPoint(30, 10));
    const struct
    {
        int dx;
        int dy;
        bool free;
        QPoint cursor;
    } moves[] = {
        {1, 0, true, {131, 210}},
        {-1, 0, true, {130, 210}},
        {0, 1, true, {130, 211}},
        {0, -1, true, {130, 210}},
        {0, 1, false, {130, kD1ImageBase - 100}},
    };
    for (const auto& m : moves) {
        session.setFreeCursor(m.free);
        session.nudge(m.dx, m.dy);
        EXPECT_EQ(session.cursor(), m.cursor);
    }
    // Enter places the mark where the keys left the crosshair.
    session.setFreeCursor(true);
    session.nudge(1, 0);
    session.click();
    EXPECT_EQ(set.points.x(PointTable::PStart), 131);
    EXPECT_EQ(set.points.y(PointTable::PStart), 210);
    // The crosshair stays in the view.
    session.mouseMove(QPoint(799, 200), {});
    session.nudge(1, 0);
    EXPECT_EQ(session.cursor().x(), 799);
}

TEST_F(MeasurementSessionTest, TheRestoredStepFollowsTheLastPointOrIsTheLastForViewing)
{
    set.points.x(PointTable::PStart) = 100;
    set.points.x(PointTable::TStart) = 150;
    session.restoreIntervalStep(false);
    EXPECT_EQ(session.intervalStep(), 5);
    session.restoreIntervalStep(true);
    EXPECT_EQ(session.intervalStep(), kIntervalStepCount);
}

TEST_F(MeasurementSessionTest, TheCrosshairIsRemovedOnlyWhileShown)
{
    int removed = 0;
    QObject::connect(&session, &MeasurementSession::crosshairRemoved, [&removed] { ++removed; });
    EXPECT_FALSE(session.removeCrosshair());
    session.mouseMove(QPoint(10, 10), {});
    EXPECT_TRUE(session.crosshairShown());
    EXPECT_TRUE(session.removeCrosshair());
    EXPECT_FALSE(session.crosshairShown());
    EXPECT_EQ(removed, 1);
}

TEST_F(MeasurementSessionTest, AcquisitionGoingOffStartsTheIntervalsAgainButKeepsThePoints)
{
    clickAt(100, 200);
    clickAt(110, 200);
    session.leave();
    session.resetIntervalStep();
    session.enter(D2);
    EXPECT_EQ(session.intervalStep(), 0);
    EXPECT_EQ(session.prompt(), QStringLiteral("Posicione cursor no inicio da P"));
    EXPECT_EQ(set.points.x(PointTable::PEnd), 110);
}

} // namespace
} // namespace quorvex
