#include "report/reportrequest.h"

#include "storage/examdata.h"
#include "storage/examwindowtexts.h"

#include <QDate>

namespace quorvex {

ReportTexts reportTextsFromExam(const ExamData& exam, const QDate& printingDate)
{
    ReportTexts t;
    t.examNumber = exam.Exame;
    t.patientName = exam.Nome;
    t.sex = exam.Sexo;
    t.age = exam.Idade;
    t.ageUnit = exam.UnidadeIdade;
    t.weight = exam.Peso;
    t.height = exam.Altura;
    t.bodyMassIndex = exam.IMC;
    t.systolic = exam.Sistolica;
    t.diastolic = exam.Diastolica;
    t.totalCholesterol = exam.CT;
    t.hdlCholesterol = exam.CHDL;
    t.ldlCholesterol = exam.CLDL;
    t.glycaemia = exam.Glic;
    t.triglycerides = exam.Trig;
    t.medication = exam.Medicamentos;
    t.clinicalData = exam.Dados;
    t.reportText = exam.Laudo;
    t.requestingPhysician = exam.MedSol;
    t.reportingPhysician = exam.MedLaudo;
    t.reportingCrm = exam.CRMLaudo;
    for (int row = 0; row < kReportAmplitudeRows; ++row)
        for (int k = 0; k < kLeadCount; ++k)
            t.amplitudes[std::size_t(row)][std::size_t(k)] =
                exam.TabelaValores[std::size_t(row)][std::size_t(k)];
    // The last row of the table holds the interval and axis texts in the order of the results.
    for (int i = 0; i < kIntervalCount; ++i)
        t.intervals[std::size_t(i)] = exam.TabelaValores[ExamData::kTableRows - 1][std::size_t(i)];
    t.collectionDate = exam.DataColeta;
    t.collectionTime = exam.HoraColeta;
    t.reportDate = exam.DataLaudo;
    t.reportTime = exam.HoraLaudo;
    t.printingDate = shortDateText(printingDate);
    return t;
}

void takeWindowTexts(ReportTexts& t, const ExamWindowTexts& w)
{
    t.patientName = w.Edit01;
    t.age = w.Edit03;
    t.ageUnit = w.sComboBox1;
    t.bodyMassIndex = w.Edit19;
    t.totalCholesterol = w.Edit04;
    t.ldlCholesterol = w.Edit05;
    t.weight = w.Edit06;
    t.height = w.Edit07;
    t.sex = w.Edit08;
    t.systolic = w.Edit09;
    t.diastolic = w.Edit10;
    t.hdlCholesterol = w.Edit11;
    t.triglycerides = w.Edit12;
    t.medication = w.Edit17;
    t.glycaemia = w.Edit18;
    t.clinicalData = w.Memo1;
    t.reportText = w.Memo2;
    t.requestingPhysician = w.txtMedico;
    t.reportingPhysician = w.txtMedLaudo;
    t.reportingCrm = w.txtCRM;
}

void takeMeasurement(ReportTexts& t, const MeasurementSet& m)
{
    t.intervals = m.intervals;
    for (int row = 0; row < kAmplitudeRows; ++row)
        t.amplitudes[std::size_t(row)] = m.amplitudes[std::size_t(row)];
    t.amplitudes[kAmplitudeRows] = m.st;
}

} // namespace quorvex
