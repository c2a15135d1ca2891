#include "measurement/measurementsession.h"

#include "capture/leadsamples.h"
#include "measurement/automaticmeasurement.h"
#include "measurement/computations.h"
#include "measurement/measurementset.h"

#include <algorithm>

namespace quorvex {

namespace {

const MeasurementStep& intervalStepAt(int step)
{
    return kIntervalStepTable[std::size_t(step)];
}

} // namespace

MeasurementSession::MeasurementSession(MeasurementSet& set, const LeadSamples& samples)
    : m_set(set), m_samples(samples)
{}

void MeasurementSession::enter(Lead listLead)
{
    m_on = true;
    m_stLead = listLead;
    m_snapLead = Lead::D1;
    std::vector<MeasurementMark> marks;
    if (m_page == MeasurementPage::Intervals) {
        // The marks already placed, and the prompt of the step that comes next.
        marks = intervalMarks(m_intervalStep);
        showIntervalPrompt();
        snapForStep();
    } else {
        // The ST page's own prompt, never the interval page's.
        showStPrompt(true);
    }
    rebuild(false, std::move(marks));
}

void MeasurementSession::choose(MeasurementPage page, Lead stLead)
{
    m_page = page;
    if (page == MeasurementPage::StLevel) {
        m_stLead = stLead;
        if (m_stLead != m_previousStLead)
            m_stStep = 0;
        m_previousStLead = m_stLead;
    }
    if (!m_on)
        return;
    std::vector<MeasurementMark> marks;
    const PointTable& p = m_set.points;
    if (page == MeasurementPage::Intervals) {
        showIntervalPrompt();
        // Every interval mark, placed or not yet placed again; none while the start of P is 0.
        if (p.x(PointTable::PStart) != 0)
            marks = intervalMarks(kIntervalStepCount);
    } else {
        showStPrompt(true);
        const QString baseline = QString::fromUtf8(kStStepTable[0].label);
        const std::int32_t baselineX = p.x(PointTable::StBaseline);
        if (m_stStep >= 1)
            marks.push_back({MarkShape::Baseline, baseline, {baselineX, p.y(PointTable::StBaseline)}});
        // The baseline at the level of the lead shown, and the J point of the last J click.
        marks.push_back(
            {MarkShape::Baseline, baseline, {baselineX, baselineLevel(m_samples, m_stLead, baselineX)}});
        const QPoint j(p.y(PointTable::JPoint), p.x(PointTable::JPoint));
        marks.push_back({MarkShape::J, QString::fromUtf8(kStStepTable[1].label), j});
        marks.push_back({MarkShape::PointY, QString::fromUtf8(kPointYLabel), j});
    }
    rebuild(true, std::move(marks));
}

void MeasurementSession::undo()
{
    std::vector<MeasurementMark> marks;
    const PointTable& p = m_set.points;
    if (m_page == MeasurementPage::StLevel) {
        if (m_stStep > 0)
            --m_stStep;
        if (m_stStep == 0)
            setPrompt(kStStepTable[0].prompt);
        if (m_stStep == 1) {
            marks.push_back({MarkShape::Baseline,
                             QString::fromUtf8(kStStepTable[0].label),
                             {p.x(PointTable::StBaseline), p.y(PointTable::StBaseline)}});
            setPrompt(kStStepTable[1].prompt);
        }
    } else {
        if (m_intervalStep > 0)
            --m_intervalStep;
        if (m_intervalStep == 0)
            setPrompt(kIntervalStepTable[0].prompt);
        if (p.x(PointTable::PStart) != 0)
            marks = intervalMarks(m_intervalStep);
        // The prompt and the line's lead always follow the step gone back to, whatever the points.
        if (m_intervalStep > 0) {
            showIntervalPrompt();
            snapForStep();
        }
    }
    rebuild(true, std::move(marks));
}

void MeasurementSession::restart()
{
    if (m_page == MeasurementPage::Intervals)
        m_intervalStep = 0;
    m_on = true;
    m_snapLead = Lead::D1;
    if (m_page == MeasurementPage::StLevel) {
        m_stStep = 0;
        setPrompt(kStStepTable[0].prompt);
        for (QString& t : m_set.st)
            t.clear();
    } else {
        setPrompt(kIntervalStepTable[0].prompt);
        for (QString& t : m_set.intervals)
            t.clear();
        for (auto& row : m_set.amplitudes) {
            for (QString& t : row)
                t.clear();
        }
        m_set.points.clear();
    }
    rebuild(false, {});
    Q_EMIT restarted(m_page);
}

bool MeasurementSession::removeCrosshair()
{
    if (!m_on || !m_crosshairShown)
        return false;
    m_crosshairShown = false;
    Q_EMIT crosshairRemoved();
    return true;
}

void MeasurementSession::mouseMove(QPoint client, QPoint scroll)
{
    m_lastClient = client;
    m_lastScroll = scroll;
    if (!m_on)
        return;
    m_crosshairShown = true;
    m_cursor = QPoint(client.x() + scroll.x(), cursorY(client, scroll));
    Q_EMIT cursorMoved(m_cursor);
    if (!inBand(client, scroll))
        return;
    if (m_page == MeasurementPage::Intervals && m_stPrompt)
        showIntervalPrompt();
    else if (m_page == MeasurementPage::StLevel && !m_stPrompt)
        showStPrompt(false);
}

void MeasurementSession::nudge(int dx, int dy)
{
    if (!m_on)
        return;
    QPoint client = m_lastClient + QPoint(dx, m_freeCursor ? dy : 0);
    if (!m_viewSize.isEmpty()) {
        client.setX(std::clamp(client.x(), 0, m_viewSize.width() - 1));
        client.setY(std::clamp(client.y(), 0, m_viewSize.height() - 1));
    }
    mouseMove(client, m_lastScroll);
}

void MeasurementSession::restoreIntervalStep(bool viewOnly)
{
    m_intervalStep = viewOnly ? kIntervalStepCount : placedIntervalSteps(m_set.points);
}

int MeasurementSession::cursorY(QPoint client, QPoint scroll) const
{
    const int x = client.x() + scroll.x();
    if (m_freeCursor)
        return client.y() + scroll.y();
    if (m_page == MeasurementPage::StLevel)
        return kStImageBase - m_samples.sampleOrZero(m_stLead, x);
    if (m_snapLead == Lead::aVF)
        return kAvfImageBase - m_samples.sampleOrZero(Lead::aVF, x);
    return kD1ImageBase - m_samples.sampleOrZero(Lead::D1, x);
}

bool MeasurementSession::inBand(QPoint client, QPoint scroll) const
{
    return client.y() > kBandTop && client.y() + scroll.y() < kBandBottom;
}

void MeasurementSession::click()
{
    if (!m_on || !m_editable || !inBand(m_lastClient, m_lastScroll))
        return;
    if (m_page == MeasurementPage::Intervals)
        clickInterval();
    else
        clickSt();
}

void MeasurementSession::clickInterval()
{
    if (m_intervalStep > 10)
        m_intervalStep = kIntervalStepCount;
    if (m_intervalStep >= kIntervalStepCount)
        return;
    const int step = m_intervalStep;
    const MeasurementStep& s = intervalStepAt(step);
    m_set.points.x(s.slot) = m_cursor.x();
    m_set.points.y(s.slot) = m_cursor.y();
    announce(MeasurementMark{s.mark, QString::fromUtf8(s.label), m_cursor});
    const ResultGroups written = computeAfterIntervalStep(m_set, m_samples, step);
    m_snapLead = s.snapAfter;
    m_intervalStep = step + 1;
    showIntervalPrompt();
    if (written)
        announce(written);
}

void MeasurementSession::clickSt()
{
    switch (m_stStep) {
    case 0: {
        const MeasurementStep& s = kStStepTable[0];
        m_set.points.x(s.slot) = m_cursor.x();
        m_set.points.y(s.slot) = m_cursor.y();
        announce(MeasurementMark{s.mark, QString::fromUtf8(s.label), m_cursor});
        m_stStep = 1;
        setPrompt(kStStepTable[1].prompt);
        break;
    }
    case 1: {
        // One J click measures every lead, whichever is shown.
        const MeasurementStep& s = kStStepTable[1];
        computeStLevels(m_set, m_samples, m_cursor.x());
        announce(MeasurementMark{s.mark, QString::fromUtf8(s.label), m_cursor});
        announce(MeasurementMark{MarkShape::PointY, QString::fromUtf8(kPointYLabel), m_cursor});
        m_stStep = 2;
        setPrompt(kStMeasuredPrompt);
        announce(resultsOf(s.computes));
        break;
    }
    default:
        setPrompt(kStClickedDonePrompt);
        break;
    }
}

bool MeasurementSession::placeAutomatically(const AutomaticMarks& marks)
{
    if (!m_on || !m_editable)
        return false;
    // Both pages start again, as their restarts would leave them.
    m_set.points.clear();
    clearResults(m_set);
    std::vector<MeasurementMark> intervalMarks, stMarks;
    m_keptResults = {};
    m_intervalStep = 0;
    m_keptMarks = &intervalMarks;
    for (const QPoint& at : marks.intervals) {
        m_cursor = at;
        clickInterval();
    }
    m_stStep = 0;
    m_keptMarks = &stMarks;
    for (const QPoint& at : marks.st) {
        m_cursor = at;
        clickSt();
    }
    m_keptMarks = nullptr;
    if (m_page == MeasurementPage::Intervals)
        showIntervalPrompt();
    else
        showStPrompt(true);
    rebuild(false, m_page == MeasurementPage::Intervals ? intervalMarks : stMarks);
    Q_EMIT resultsChanged(m_keptResults);
    return true;
}

void MeasurementSession::announce(const MeasurementMark& mark)
{
    if (m_keptMarks)
        m_keptMarks->push_back(mark);
    else
        Q_EMIT markPlaced(mark);
}

void MeasurementSession::announce(ResultGroups groups)
{
    if (m_keptMarks)
        m_keptResults |= groups;
    else
        Q_EMIT resultsChanged(groups);
}

void MeasurementSession::showIntervalPrompt()
{
    m_stPrompt = false;
    setPrompt(m_intervalStep < kIntervalStepCount ? intervalStepAt(m_intervalStep).prompt
                                                  : kIntervalsDonePrompt);
}

void MeasurementSession::showStPrompt(bool afterChoice)
{
    m_stPrompt = true;
    if (m_stStep < kStStepCount)
        setPrompt(kStStepTable[std::size_t(m_stStep)].prompt);
    else if (m_stStep == kStStepCount)
        setPrompt(afterChoice ? kStMeasuredPrompt : kStWaitingDonePrompt);
    else
        setPrompt(kStClickedDonePrompt);
}

void MeasurementSession::setPrompt(const char* prompt)
{
    setPrompt(QString::fromUtf8(prompt));
}

void MeasurementSession::setPrompt(const QString& prompt)
{
    m_prompt = prompt;
    Q_EMIT promptChanged(m_prompt);
}

void MeasurementSession::snapForStep()
{
    m_snapLead = m_intervalStep >= 10 ? Lead::aVF : Lead::D1;
}

std::vector<MeasurementMark> MeasurementSession::intervalMarks(int steps) const
{
    std::vector<MeasurementMark> marks;
    steps = std::min(steps, kIntervalStepCount);
    for (int step = 0; step < steps; ++step) {
        const MeasurementStep& s = intervalStepAt(step);
        marks.push_back(
            {s.mark, QString::fromUtf8(s.label), {m_set.points.x(s.slot), m_set.points.y(s.slot)}});
    }
    return marks;
}

void MeasurementSession::rebuild(bool full, std::vector<MeasurementMark> marks)
{
    Q_EMIT pictureRebuilt(PictureBuild{m_page, m_stLead, full}, marks);
}

} // namespace quorvex
