#include "app/core/newexam.h"

#include "app/core/openexam.h"
#include "capture/leadsamples.h"
#include "measurement/computations.h"
#include "storage/examwindowtexts.h"

namespace quorvex {

void NewExam::resetExamData(ExamData& exam, MeasurementSet& measurement)
{
    const auto set = [](const QString& value, auto&... fields) { ((fields = value), ...); };
    set(QStringLiteral("0"), exam.Idade, exam.Peso, exam.Altura, exam.IMC, exam.Sistolica, exam.Diastolica,
        exam.CT, exam.CHDL, exam.CLDL, exam.Trig, exam.Glic);
    set(QString(), exam.UnidadeIdade, exam.MedSol, exam.CRMSol, exam.MedLaudo, exam.CRMLaudo,
        exam.Medicamentos, exam.Laudo, exam.Dados);
    for (auto& row : exam.TabelaValores) {
        for (auto& cell : row)
            cell = QString();
    }
    measurement.points = PointTable();
    clearResults(measurement);
}

void NewExam::startNewExam(OpenExam& exam, LeadSamples& samples, ExamWindowTexts& texts)
{
    ExamData& data = exam.data();
    data.ExamEditable = true;
    resetExamData(data, exam.measurement());
    const QString zero = QStringLiteral("0");
    for (QString* field :
         {&texts.Edit03, &texts.Edit06, &texts.Edit07, &texts.Edit19, &texts.Edit09, &texts.Edit10,
          &texts.Edit04, &texts.Edit11, &texts.Edit05, &texts.Edit12, &texts.Edit18})
        *field = zero;
    for (QString* field : {&texts.txtMedico, &texts.txtCRMSolicit, &texts.Edit17, &texts.Memo1, &texts.Memo2,
                           &texts.sComboBox1})
        field->clear();
    data.NomeColeta = QString();
    // The counter grows, then the number is formed from it.
    exam.advanceExamNumber();
    texts.Edit02 = data.Exame.text();
    samples.resetForNewExam();
}

} // namespace quorvex
