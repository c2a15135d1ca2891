#include "app/core/openexam.h"

#include "acquisition/collectionstamp.h"

namespace quorvex {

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

namespace {
// Rows of the measured-values table: four amplitude rows, the ST row, the row of the ten values
// (followed by the SÂT text twice more).
constexpr std::size_t kStRow = kAmplitudeRows;
constexpr std::size_t kValuesRow = kAmplitudeRows + 1;
} // namespace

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
            table[kValuesRow][std::size_t(i)] = m_measurement.intervals[i];
        for (std::size_t i = kIntervalCount; i < ExamData::kTableColumns; ++i)
            table[kValuesRow][i] = m_measurement.intervals[Interval::SAT];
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
