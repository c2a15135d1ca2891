#include "report/reportrequest.h"

#include "format/examtexts.h"
#include "format/parsers.h"
#include "format/texts.h"

#include <QDate>

namespace quorvex {

namespace {

using Id = domain::ExamFieldId;

// The fields the page prints, each as the report's text of the exam's field.
struct Printed
{
    QString ReportTexts::*text;
    Id field;
};

constexpr Printed kPrinted[] = {
    {&ReportTexts::examNumber, Id::Exame},
    {&ReportTexts::patientName, Id::Nome},
    {&ReportTexts::sex, Id::Sexo},
    {&ReportTexts::age, Id::Idade},
    {&ReportTexts::ageUnit, Id::UnidadeIdade},
    {&ReportTexts::weight, Id::Peso},
    {&ReportTexts::height, Id::Altura},
    {&ReportTexts::bodyMassIndex, Id::IMC},
    {&ReportTexts::systolic, Id::Sistolica},
    {&ReportTexts::diastolic, Id::Diastolica},
    {&ReportTexts::totalCholesterol, Id::CT},
    {&ReportTexts::hdlCholesterol, Id::CHDL},
    {&ReportTexts::ldlCholesterol, Id::CLDL},
    {&ReportTexts::glycaemia, Id::Glic},
    {&ReportTexts::triglycerides, Id::Trig},
    {&ReportTexts::medication, Id::Medicamentos},
    {&ReportTexts::clinicalData, Id::Dados},
    {&ReportTexts::reportText, Id::Laudo},
    {&ReportTexts::requestingPhysician, Id::MedSol},
    {&ReportTexts::reportingPhysician, Id::MedLaudo},
    {&ReportTexts::reportingCrm, Id::CRMLaudo},
    {&ReportTexts::collectionDate, Id::DataColeta},
    {&ReportTexts::collectionTime, Id::HoraColeta},
    {&ReportTexts::reportDate, Id::DataLaudo},
    {&ReportTexts::reportTime, Id::HoraLaudo},
};

static_assert(kIntervalCount == domain::kIntervalCount && kAmplitudeRows == domain::kAmplitudeRows,
              "the page prints every result of the measurement");

} // namespace

ReportTexts reportTexts(const domain::Exam& exam, const QDate& printingDate)
{
    ReportTexts t;
    for (const Printed& p : kPrinted)
        t.*p.text = format::fieldText(exam, p.field, format::Edge::Report);
    const domain::Measurements& m = exam.measurements;
    for (int i = 0; i < domain::kIntervalCount; ++i)
        t.intervals[std::size_t(i)] = format::resultText(domain::Interval(i), m.intervals[i]);
    for (int row = 0; row < domain::kAmplitudeRows; ++row) {
        for (int k = 0; k < kLeadCount; ++k)
            t.amplitudes[std::size_t(row)][std::size_t(k)] =
                format::levelText(m.amplitudes[std::size_t(row)][k]);
    }
    for (int k = 0; k < kLeadCount; ++k)
        t.amplitudes[kAmplitudeRows][std::size_t(k)] = format::levelText(m.st[k]);
    t.printingDate = format::shortDate(printingDate);
    return t;
}

} // namespace quorvex
