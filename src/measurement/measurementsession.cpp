#include "measurement/measurementsession.h"

#include "capture/leadsamples.h"
#include "measurement/computations.h"
#include "measurement/measurementset.h"

namespace quorvex {

MeasurementSession::MeasurementSession(MeasurementSet& set, const LeadSamples& samples)
    : m_set(set), m_samples(samples)
{}

void MeasurementSession::setOn(bool on)
{
    m_on = on;
    if (!on)
        return;
    m_stPrompt = m_page == MeasurementPage::StLevel;
    if (m_intervalStep == 0)
        setPrompt(QString::fromUtf8(kIntervalStepTable[0].prompt));
    if (m_page == MeasurementPage::Intervals) {
        showIntervalPrompt();
        m_snapLead = m_intervalStep >= 10 ? Lead::aVF : Lead::D1;
    }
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
    // The prompt follows the page, as a mouse move in the marking band would have it.
    if (!m_on)
        return;
    if (page == MeasurementPage::Intervals && m_stPrompt)
        showIntervalPrompt();
    else if (page == MeasurementPage::StLevel && !m_stPrompt)
        showStPrompt(true);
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
    const MeasurementStep& s = kIntervalStepTable[std::size_t(step)];
    m_set.points.x(s.slot) = m_cursor.x();
    m_set.points.y(s.slot) = m_cursor.y();
    mark(s.mark, s.label, m_cursor);
    computeAfterIntervalStep(m_set, m_samples, step);
    m_snapLead = s.snapAfter;
    m_intervalStep = step + 1;
    showIntervalPrompt();
}

void MeasurementSession::clickSt()
{
    switch (m_stStep) {
    case 0: {
        const MeasurementStep& s = kStStepTable[0];
        m_set.points.x(s.slot) = m_cursor.x();
        m_set.points.y(s.slot) = m_cursor.y();
        mark(s.mark, s.label, m_cursor);
        m_stStep = 1;
        setPrompt(QString::fromUtf8(kStStepTable[1].prompt));
        break;
    }
    case 1:
        // One J click measures every lead, whichever is shown.
        computeStLevels(m_set, m_samples, m_cursor.x());
        mark(MarkShape::J, kStStepTable[1].label, m_cursor);
        mark(MarkShape::PointY, "Pto Y", m_cursor);
        m_stStep = 2;
        setPrompt(QString::fromUtf8(kStMeasuredPrompt));
        break;
    default:
        setPrompt(QString::fromUtf8(kStClickedDonePrompt));
        break;
    }
}

void MeasurementSession::showIntervalPrompt()
{
    m_stPrompt = false;
    setPrompt(QString::fromUtf8(m_intervalStep < kIntervalStepCount
                                    ? kIntervalStepTable[std::size_t(m_intervalStep)].prompt
                                    : kIntervalsDonePrompt));
}

void MeasurementSession::showStPrompt(bool afterChoice)
{
    m_stPrompt = true;
    if (m_stStep < kStStepCount)
        setPrompt(QString::fromUtf8(kStStepTable[std::size_t(m_stStep)].prompt));
    else if (m_stStep == kStStepCount)
        setPrompt(QString::fromUtf8(afterChoice ? kStMeasuredPrompt : kStWaitingDonePrompt));
    else
        setPrompt(QString::fromUtf8(kStClickedDonePrompt));
}

void MeasurementSession::setPrompt(const QString& prompt)
{
    m_prompt = prompt;
    Q_EMIT promptChanged(m_prompt);
}

void MeasurementSession::mark(MarkShape shape, const char* label, QPoint at)
{
    Q_EMIT markPlaced(MeasurementMark{shape, QString::fromUtf8(label), at});
}

} // namespace quorvex
