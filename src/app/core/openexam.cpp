#include "app/core/openexam.h"

#include "acquisition/collectionstamp.h"

namespace quorvex {

namespace {
// Rows of the value table: the four amplitude rows, the ST levels, the interval and axis texts.
constexpr std::size_t kStRow = 4;
constexpr std::size_t kIntervalRow = 5;
// What the panels and the table's cells show of a value.
constexpr int kPanelLength = 12;
constexpr int kCellLength = 6;
} // namespace

OpenExam::OpenExam(QDate today, int examCounter) : m_today(today), m_examCounter(examCounter)
{
    m_data.Exame = examNumber(m_today.year(), m_examCounter);
    // Until the patient window decides it, the open exam may be edited and recorded.
    m_data.ExamEditable = true;
    m_data.RecordingAllowed = true;
}

QString OpenExam::examNumber(int year, int counter)
{
    return QString::asprintf("%d%05d", year, counter);
}

void OpenExam::advanceExamNumber()
{
    ++m_examCounter;
    m_data.Exame = examNumber(m_today.year(), m_examCounter);
}

void OpenExam::advanceExamNumber(int givenCounter)
{
    m_examCounter = givenCounter;
    m_data.Exame = examNumber(m_today.year(), m_examCounter);
}

void OpenExam::showResults(ResultGroups groups)
{
    ExamData::ValueTable& table = m_data.TabelaValores;
    if (groups & ResultGroup::Amplitudes) {
        for (std::size_t row = 0; row < kAmplitudeRows; ++row) {
            for (int k = 0; k < kLeadCount; ++k)
                table[row][std::size_t(k)] = m_measurement.amplitudes[row][k];
        }
    }
    if (groups & ResultGroup::StLevels) {
        for (int k = 0; k < kLeadCount; ++k)
            table[kStRow][std::size_t(k)] = m_measurement.st[k];
    }
    if (groups & ResultGroup::Intervals) {
        for (int i = 0; i < kIntervalCount; ++i)
            table[kIntervalRow][std::size_t(i)] = m_measurement.intervals[i];
        for (std::size_t i = kIntervalCount; i < ExamData::kTableColumns; ++i)
            table[kIntervalRow][i] = m_measurement.intervals[Interval::SAT];
    }
}

void OpenExam::blankTableAfterRestart(MeasurementPage page)
{
    ExamData::ValueTable& table = m_data.TabelaValores;
    if (page == MeasurementPage::StLevel) {
        for (ExamData::Cell& cell : table[kStRow])
            cell.clear();
        return;
    }
    for (auto& row : table) {
        for (ExamData::Cell& cell : row)
            cell.clear();
    }
}

void OpenExam::takeMeasuredValues()
{
    showResults(ResultGroup::Intervals | ResultGroup::Amplitudes | ResultGroup::StLevels);
}

void OpenExam::showMeasuredValues()
{
    const ExamData::ValueTable& table = m_data.TabelaValores;
    for (int i = 0; i < kIntervalCount; ++i)
        m_measurement.intervals[std::size_t(i)] =
            table[kIntervalRow][std::size_t(i)].text().left(kPanelLength);
    for (int r = 0; r < kAmplitudeRows; ++r) {
        for (int k = 0; k < kLeadCount; ++k)
            m_measurement.amplitudes[std::size_t(r)][std::size_t(k)] =
                table[std::size_t(r)][std::size_t(k)].text().left(kCellLength);
    }
    for (int k = 0; k < kLeadCount; ++k)
        m_measurement.st[std::size_t(k)] = table[kStRow][std::size_t(k)].text().left(kCellLength);
}

void OpenExam::stampCollection(const CollectionStamp& stamp)
{
    const QString time = longTimeText(stamp.at.time());
    const QString date = shortDateText(stamp.at.date());
    m_data.HoraColeta = time;
    m_data.DataColeta = date;
    // The time passes through the field first; the date stays in it.
    m_collectionField = date;
    m_data.CarimboColeta = date;
    m_data.NomeColeta = stamp.collector;
    m_data.Ganho = std::uint8_t(stamp.gain);
    m_data.Filtro = std::uint8_t(stamp.filter);
}

} // namespace quorvex
