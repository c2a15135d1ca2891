#include "capture/leadsamples.h"
#include "domain/clinicalrules.h"
#include "format/examtexts.h"
#include "format/parsers.h"
#include "format/texts.h"
#include "measurement/computations.h"
#include "storage/cp1252.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examfile.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvex::format {
namespace {

using domain::ExamFieldId;

// One exam as texts: every field of the exam file and the measured-values table.
struct ExamTexts
{
    std::map<ExamFieldId, QString> fields;
    ExamData::ValueTable cells;
};

ExamTexts typicalExam()
{
    ExamTexts e;
    const std::pair<ExamFieldId, const char*> fields[] = {
        {ExamFieldId::Exame, "202500042"},
        {ExamFieldId::Nome, "Maria da Conceição"},
        {ExamFieldId::Endereco, "Rua A; 12"},
        {ExamFieldId::CPF, "529.982.247-25"},
        {ExamFieldId::Nascimento, "02/01/1960"},
        {ExamFieldId::Idade, "65"},
        {ExamFieldId::UnidadeIdade, "Ano(s)"},
        {ExamFieldId::CT, "190"},
        {ExamFieldId::CHDL, "45"},
        {ExamFieldId::CLDL, "120"},
        {ExamFieldId::Peso, "70"},
        {ExamFieldId::Altura, "175"},
        {ExamFieldId::IMC, " 22"},
        {ExamFieldId::Sexo, "Fem."},
        {ExamFieldId::Sistolica, "130"},
        {ExamFieldId::Diastolica, "85"},
        {ExamFieldId::Trig, "150"},
        {ExamFieldId::Glic, "98"},
        {ExamFieldId::MedSol, "Dr. Paulo"},
        {ExamFieldId::CRMSol, "12345"},
        {ExamFieldId::MedLaudo, "Dra. Ana"},
        {ExamFieldId::CRMLaudo, "54321"},
        {ExamFieldId::DataColeta, "10/03/2025"},
        {ExamFieldId::HoraColeta, "09:05:07"},
        {ExamFieldId::DataLaudo, "11/03/2025"},
        {ExamFieldId::HoraLaudo, "10:00:00"},
        {ExamFieldId::NomeColeta, "operador"},
        {ExamFieldId::Ganho, "1"},
        {ExamFieldId::Filtro, "0"},
        {ExamFieldId::Medicamentos, "AAS [100 mg]"},
        {ExamFieldId::Dados, " Dor torácica\nhá 2 dias "},
        {ExamFieldId::Laudo, "Ritmo sinusal, sem alterações."},
    };
    for (const auto& [id, text] : fields)
        e.fields[id] = QString::fromUtf8(text);
    const char* results[] = {"0.083s", "0.167s", "0.092s", "0.383s", "0.412s",
                             "0.867s", "69 bpm", "+ 45°",  "- 50°",  "+ 30°"};
    for (int lead = 0; lead < kLeadCount; ++lead) {
        for (int row = 0; row < 5; ++row)
            e.cells[std::size_t(row)][std::size_t(lead)] =
                signedMillimetreText(float(lead * 7 - row * 13) * 0.1f);
    }
    for (int i = 0; i < 10; ++i)
        e.cells[5][std::size_t(i)] = QString::fromUtf8(results[i]);
    e.cells[5][10] = e.cells[5][9];
    e.cells[5][11] = e.cells[5][9];
    return e;
}

// Texts an earlier version, another machine or a hand may have left.
ExamTexts oddExam()
{
    ExamTexts e = typicalExam();
    e.fields[ExamFieldId::Peso] = QStringLiteral(" 70");
    e.fields[ExamFieldId::Altura] = QStringLiteral("0");
    e.fields[ExamFieldId::IMC] = QString();
    e.fields[ExamFieldId::CT] = QStringLiteral("abc");
    e.fields[ExamFieldId::Idade] = QStringLiteral(" 7 ");
    e.fields[ExamFieldId::CPF] = QStringLiteral("   .   .   -  ");
    e.fields[ExamFieldId::Nascimento] = QStringLiteral("  /  /    ");
    e.fields[ExamFieldId::Sexo] = QString();
    e.fields[ExamFieldId::HoraColeta] = QStringLiteral("09:05");
    e.fields[ExamFieldId::DataLaudo] = QString();
    e.fields[ExamFieldId::HoraLaudo] = QString();
    e.fields[ExamFieldId::MedLaudo] = QStringLiteral("  ");
    e.fields[ExamFieldId::Laudo] = QString();
    e.cells[5][1] = QStringLiteral("0,167s");
    e.cells[5][6] = QString();
    e.cells[2][3] = QStringLiteral("abc");
    return e;
}

ExamData oldExam(const ExamTexts& t)
{
    ExamData exam;
    for (const ExamField& f : ExamField::all()) {
        const QString& text = t.fields.at(ExamFieldId(int(f.id)));
        if (f.byte)
            exam.*f.byte = std::uint8_t(text.toInt());
        else
            f.setText(exam, text);
    }
    exam.TabelaValores = t.cells;
    return exam;
}

domain::Exam newExam(const ExamTexts& t)
{
    domain::Exam exam;
    for (const auto& [id, text] : t.fields)
        setFieldText(exam, id, text);
    domain::Measurements& m = exam.measurements;
    for (int lead = 0; lead < kLeadCount; ++lead) {
        for (int row = 0; row < domain::kAmplitudeRows; ++row)
            m.amplitudes[std::size_t(row)][lead] = level(t.cells[std::size_t(row)][std::size_t(lead)]);
        m.st[lead] = level(t.cells[4][std::size_t(lead)]);
    }
    for (int i = 0; i < domain::kIntervalCount; ++i)
        m.intervals[i] = result(domain::Interval(i), t.cells[5][std::size_t(i)]);
    return exam;
}

// The exam file's header, up to its point block, from the typed exam.
QByteArray newHeader(const domain::Exam& exam)
{
    QByteArray header;
    for (const domain::ExamField* f : domain::ExamField::fileFields())
        header += toCp1252(fieldText(exam, f->id, Edge::ExamFile)) + ';';
    for (const auto& row : valueTable(exam.measurements)) {
        for (const QString& c : row)
            header += toCp1252(fileField(c, true)) + ';';
    }
    for (const domain::ExamField* f : domain::ExamField::fileSections())
        header += "\n[" + QByteArray(f->fileSection) + ']' + toCp1252(fieldText(exam, f->id, Edge::ExamFile));
    return header;
}

class ExamFileTexts : public testing::TestWithParam<ExamTexts (*)()>
{};

TEST_P(ExamFileTexts, TheTypedExamWritesTheSameHeader)
{
    const ExamTexts texts = GetParam()();
    LeadSamples samples;
    const QByteArray file = buildExamFile(oldExam(texts), PointTable{}, samples);
    const qsizetype start = file.indexOf('\n', file.indexOf('\n') + 1) + 1;
    const qsizetype end = file.indexOf("\n[PARAMETROS]");
    EXPECT_EQ(newHeader(newExam(texts)), file.sliced(start, end - start));
}

TEST_P(ExamFileTexts, AReadFileGivesTheTypedExamItsTexts)
{
    const ExamTexts texts = GetParam()();
    LeadSamples samples;
    const QByteArray file = buildExamFile(oldExam(texts), PointTable{}, samples);
    ExamData old;
    PointTable points;
    domain::Recording recording;
    ASSERT_TRUE(readExamFile(file, old, points, recording));

    // The same steps on the typed exam: "(null)" is empty, a measure of "0" is none, a missing
    // body-mass index follows from the weight and height.
    const qsizetype start = file.indexOf('\n', file.indexOf('\n') + 1) + 1;
    const QList<QByteArray> tokens = file.sliced(start).split(';');
    domain::Exam exam;
    for (int i = 0; i < int(domain::ExamField::fileFields().size()); ++i) {
        const domain::ExamField& f = *domain::ExamField::fileFields()[std::size_t(i)];
        const QString t = fromNull(fromCp1252(tokens[i]));
        setFieldText(exam, f.id, f.measure ? measureText(t) : t);
    }
    if (fieldText(exam, ExamFieldId::IMC).isEmpty()) {
        const std::optional<int> index =
            domain::bodyMassIndex(exam.clinical.weightKg, exam.clinical.heightCm);
        setFieldText(exam, ExamFieldId::IMC, index ? alignedNumber(*index) : QString());
    }
    for (const ExamField& f : ExamField::all()) {
        if (f.fileSection)
            continue;
        const QString oldText = f.byte ? QString::number(old.*f.byte) : f.text(old);
        EXPECT_EQ(fieldText(exam, ExamFieldId(int(f.id))), oldText) << f.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Exams, ExamFileTexts, testing::Values(&typicalExam, &oddExam));

TEST(ValueTable, RowsAreTheMeasuredValuesTable)
{
    const ExamTexts texts = typicalExam();
    const ValueTable table = valueTable(newExam(texts).measurements);
    for (std::size_t row = 0; row < kValueTableRows; ++row) {
        for (std::size_t column = 0; column < kValueTableColumns; ++column)
            EXPECT_EQ(table[row][column], texts.cells[row][column].text()) << row << " " << column;
    }
}

TEST_P(ExamFileTexts, TheTableReadsBackIntoTheSameMeasuredValues)
{
    ValueTable table;
    const ExamTexts texts = GetParam()();
    for (std::size_t row = 0; row < kValueTableRows; ++row) {
        for (std::size_t column = 0; column < kValueTableColumns; ++column)
            table[row][column] = texts.cells[row][column].text();
    }
    const domain::Measurements m = measurementsFrom(table);
    EXPECT_EQ(valueTable(m), table);
    EXPECT_EQ(m.intervals, newExam(texts).measurements.intervals);
    EXPECT_EQ(m.amplitudes, newExam(texts).measurements.amplitudes);
    EXPECT_EQ(m.st, newExam(texts).measurements.st);
}

// The two cells after the results repeat the SÂT text; a file changed by hand may hold others there.
TEST(ValueTable, CellsAfterTheResultsKeepWhatTheyHeld)
{
    const ExamTexts texts = typicalExam();
    const QString sat = texts.cells[5][9].text();
    const std::pair<QString, QString> cases[] = {
        {sat, sat},
        {QString(), sat},
        {QStringLiteral("x"), QString()},
        {sat + QLatin1Char(' '), QStringLiteral("(null)")},
    };
    for (const auto& [tenth, eleventh] : cases) {
        ValueTable table;
        for (std::size_t row = 0; row < kValueTableRows; ++row) {
            for (std::size_t column = 0; column < kValueTableColumns; ++column)
                table[row][column] = texts.cells[row][column].text();
        }
        table[5][10] = tenth;
        table[5][11] = eleventh;
        const domain::Measurements m = measurementsFrom(table);
        EXPECT_EQ(valueTable(m), table) << tenth.toStdString() << " / " << eleventh.toStdString();
        EXPECT_EQ(m.satRepeatsAsArrived[0].has_value(), tenth != sat) << tenth.toStdString();
        EXPECT_EQ(m.satRepeatsAsArrived[1].has_value(), eleventh != sat) << eleventh.toStdString();
    }
}

// The file holds what the field holds: a longer text is cut to the field first, and only then
// trimmed and made safe for its place, as it always was once the open exam had taken it.
TEST(ExamFileTexts, ATextIsCutToItsFieldBeforeItIsWritten)
{
    const QString name49 = QString(49, QLatin1Char('a'));
    const struct
    {
        ExamFieldId field;
        QString typed;
        QString written;
    } cases[] = {
        {ExamFieldId::Nome, name49 + QStringLiteral("  Filho"), name49},
        {ExamFieldId::Nome, QString(50, QLatin1Char('b')), QString(50, QLatin1Char('b'))},
        {ExamFieldId::Exame, QStringLiteral("2025000420000000000001"),
         QStringLiteral("20250004200000000000")},
        {ExamFieldId::CRMSol, QStringLiteral("12345;SP;extra"), QStringLiteral("12345,SP,e")},
        {ExamFieldId::DataColeta, QStringLiteral(" 1/02/2024 9"), QStringLiteral(" 1/02/2024")},
        {ExamFieldId::Peso, QStringLiteral("  70  "), QStringLiteral("70")},
        {ExamFieldId::Peso, QStringLiteral("     70"), QStringLiteral("(null)")},
        {ExamFieldId::Laudo, QStringLiteral("[x] ") + QString(600, QLatin1Char('y')),
         QStringLiteral("(x) ") + QString(496, QLatin1Char('y'))},
        {ExamFieldId::Dados, QStringLiteral(" a [b]\n"), QStringLiteral("a (b)")},
        {ExamFieldId::Ganho, QStringLiteral("2"), QStringLiteral("2")},
    };
    for (const auto& c : cases) {
        domain::Exam exam;
        setFieldText(exam, c.field, c.typed);
        EXPECT_EQ(fieldText(exam, c.field, Edge::ExamFile), c.written) << c.typed.toStdString();
    }
}

} // namespace
} // namespace quorvex::format
