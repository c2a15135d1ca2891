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
