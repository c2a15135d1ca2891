/*
 * Checks that turning a stored exam record into a domain exam and back loses nothing. It runs this
 * for every exam file in the test data folder and for a table of hand-made edge records.
 * `examFrom` builds the exam either from the record alone or from the record plus a measurement
 * and the window's texts, and `recordFrom` fills a record back (optionally with a measurement and
 * window texts). The helpers build the measurement and window texts a record would give rise to,
 * and `differences` lists each field that changed. Two further tests check that window texts and
 * measurement results take precedence over the record.
 */
#include "format/examtexts.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examfile.h"
#include "storage/examwindowtexts.h"
#include "storage/recordadapter.h"

#include <QDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The differences between two records, one line each; empty when they are the same. The value
// table is compared unless `withTable` is false.
std::string differences(const ExamData& a, const ExamData& b, bool withTable = true)
{
    QStringList out;
    for (const ExamField& f : ExamField::all()) {
        // Byte fields are compared as numbers and the rest by their field text, so one loop covers
        // every entry of ExamField::all().
        const QString x = f.byte ? QString::number(a.*f.byte) : f.text(a);
        const QString y = f.byte ? QString::number(b.*f.byte) : f.text(b);
        if (x != y)
            out << QStringLiteral("%1: \"%2\" / \"%3\"").arg(QString::fromLatin1(f.name), x, y);
    }
    // `withTable` sits in the loop condition, so passing false skips the whole value table.
    for (int r = 0; r < ExamData::kTableRows && withTable; ++r) {
        for (int c = 0; c < ExamData::kTableColumns; ++c) {
            const QString& x = a.TabelaValores[std::size_t(r)][std::size_t(c)];
            const QString& y = b.TabelaValores[std::size_t(r)][std::size_t(c)];
            if (x != y)
                out << QStringLiteral("cell %1,%2: \"%3\" / \"%4\"").arg(r).arg(c).arg(x, y);
        }
    }
    // The patient key, stamp and flags are checked outside the field loop.
    if (a.idPaciente != b.idPaciente)
        out << QStringLiteral("idPaciente: %1 / %2").arg(a.idPaciente).arg(b.idPaciente);
    // Stamp and flags share one report line, so a mismatch here only says that one of the five
    // differs.
    if (a.CarimboColeta != b.CarimboColeta || a.SaveAborted != b.SaveAborted || a.ViewOnly != b.ViewOnly ||
        a.ExamEditable != b.ExamEditable || a.RecordingAllowed != b.RecordingAllowed)
        out << QStringLiteral("stamp or flags");
    // Joined with newlines, an empty string means no difference, which is what the EXPECT_EQ
    // against "" checks.
    return out.join(QLatin1Char('\n')).toStdString();
}

// The measurement as the main window holds it after opening the record: the table's texts.
MeasurementSet measurementOf(const ExamData& record, const PointTable& points)
{
    MeasurementSet m;
    m.points = points;
    // Rows below kAmplitudeRows feed the amplitudes, row 4 the ST values and row 5 the intervals,
    // each indexed by lead or interval.
    for (int r = 0; r < kAmplitudeRows; ++r)
        for (int k = 0; k < kLeadCount; ++k)
            m.amplitudes[std::size_t(r)][std::size_t(k)] =
                record.TabelaValores[std::size_t(r)][std::size_t(k)];
    for (int k = 0; k < kLeadCount; ++k)
        m.st[std::size_t(k)] = record.TabelaValores[4][std::size_t(k)];
    for (int i = 0; i < kIntervalCount; ++i)
        m.intervals[std::size_t(i)] = record.TabelaValores[5][std::size_t(i)];
    return m;
}

// The patient window's texts as it shows the record.
ExamWindowTexts windowOf(const ExamData& record)
{
    ExamWindowTexts w;
    for (const ExamField& f : ExamField::all()) {
        // Only fields that have a control text get a window entry; the others keep their default.
        if (f.controlText)
            w.*f.controlText = f.text(record);
    }
    return w;
}

bool sameMeasurement(const MeasurementSet& a, const MeasurementSet& b)
{
    return a.points.v == b.points.v && a.intervals == b.intervals && a.amplitudes == b.amplitudes &&
           a.st == b.st;
}

// A record taken into an exam and back, both ways (with its value table, and with the measurement
// and the window's texts), is the record it was.
void expectRoundTrip(const ExamData& record, const PointTable& points)
{
    {
        // First path: the table alone. `back` starts with the record's stamp because `differences`
        // compares it.
        ExamData back;
        back.CarimboColeta = record.CarimboColeta;
        recordFrom(examFrom(record), back);
        EXPECT_EQ(differences(record, back), "");
    }
    const MeasurementSet measurement = measurementOf(record, points);
    const ExamWindowTexts window = windowOf(record);
    // Second path: the measurement and window texts are passed in, so the table is checked through
    // sameMeasurement and the window texts, and `differences` is called with false below.
    const domain::Exam exam = examFrom(record, measurement, &window);
    // The marked points must pass through the exam unchanged.
    EXPECT_EQ(exam.measurements.points.v, points.v);
    ExamData back;
    back.CarimboColeta = record.CarimboColeta;
    MeasurementSet measurementBack;
    ExamWindowTexts windowBack;
    recordFrom(exam, back, measurementBack, &windowBack);
    EXPECT_EQ(differences(record, back, false), "");
    EXPECT_TRUE(sameMeasurement(measurement, measurementBack));
    for (const ExamField& f : ExamField::all()) {
        if (f.controlText) {
            // The control's name is streamed so a failure says which window text differs.
            EXPECT_EQ(windowBack.*f.controlText, window.*f.controlText) << f.control;
        }
    }
}

TEST(RecordAdapter, EveryDigestExamComesBackAsItWas)
{
    // The data folder comes from a build-time macro joined to the literal by string concatenation.
    const QDir folder(QStringLiteral(QUORVEX_TEST_DATA_DIR "/digest/exams"));
    const QStringList files = folder.entryList({QStringLiteral("*.crv")}, QDir::Files, QDir::Name);
    // Requiring at least six files makes an empty or misplaced folder fail instead of passing with
    // no checks.
    ASSERT_GE(files.size(), 6);
    for (const QString& name : files) {
        // Every failure inside this iteration is tagged with the file name.
        SCOPED_TRACE(name.toStdString());
        ExamData record;
        PointTable points;
        domain::Recording recording;
        const ResultOf<int, StorageFailure> read =
            readExamFile(folder.filePath(name), record, points, recording);
        // ASSERT ends the whole test at the first file that cannot be read.
        ASSERT_TRUE(read) << name.toStdString();
        // The stamp and patient key get fixed values before the round trip.
        record.CarimboColeta = record.HoraColeta;
        record.idPaciente = 17;
        expectRoundTrip(record, points);
    }
}

// Records as rows, files and windows leave them: texts the program would not write itself.
struct EdgeRecord
{
    // Used, with blanks turned to underscores, as the test's name.
    const char* name;
    // Applied to a record already holding a patient key and a stamp, so it may override either.
    void (*fill)(ExamData& e);
};

void fillCells(ExamData& e, const char* text)
{
    for (auto& row : e.TabelaValores)
        for (auto& cell : row)
            cell = QString::fromUtf8(text);
}

// "empty" leaves the defaults as they are; the others each set a few fields or cells.
const EdgeRecord kEdgeRecords[] = {
    {"empty", [](ExamData&) {}},
    {"no patient key", [](ExamData& e) { e.idPaciente = -1; }},
    {"aligned and padded numbers",
     [](ExamData& e) {
         e.Idade = QStringLiteral(" 58");
         e.Peso = QStringLiteral("070");
         e.Altura = QStringLiteral("+175");
         e.IMC = QStringLiteral(" 22");
         e.Sistolica = QStringLiteral("  7");
         // One more than the largest 32-bit signed int.
         e.Glic = QStringLiteral("2147483648");
     }},
    {"words where numbers belong",
     [](ExamData& e) {
         e.Idade = QStringLiteral("abc");
         e.CT = QStringLiteral("1,75");
         e.CHDL = QStringLiteral("(null)");
         e.Trig = QStringLiteral("nan");
     }},
    {"blank masks and half dates",
     [](ExamData& e) {
         e.CPF = QStringLiteral("   .   .   -  ");
         e.Nascimento = QStringLiteral("  /  /    ");
         e.DataColeta = QStringLiteral("31/02/2025");
         e.HoraColeta = QStringLiteral("09:05");
         e.DataLaudo = QStringLiteral("1/3/2025");
         e.HoraLaudo = QStringLiteral("25:00:00");
     }},
    {"taxpayer numbers",
     [](ExamData& e) {
         e.CPF = QStringLiteral("52998224725");
         e.Nascimento = QStringLiteral(" 10/03/2025");
     }},
    {"sex and age unit otherwise",
     [](ExamData& e) {
         e.Sexo = QStringLiteral("masc.");
         e.UnidadeIdade = QString::fromUtf8("Mês(es)");
     }},
    {"texts at their capacity",
     [](ExamData& e) {
         // Each text is filled to a fixed length, using non-ASCII characters, separators,
         // brackets, blanks and newlines.
         e.Exame = QString(20, QLatin1Char('9'));
         e.Nome = QString(50, QChar(0x00C7));
         e.Endereco = QString(50, QLatin1Char(';'));
         e.MedSol = QString(50, QLatin1Char('['));
         e.CRMLaudo = QString(10, QLatin1Char(' '));
         e.Laudo = QString(500, QLatin1Char('\n'));
         e.Dados = QString(1000, QChar(0x20AC));
         // 5 + 245 gives 250 characters, with a leading and trailing blank around the word.
         e.Medicamentos = QStringLiteral(" AAS ") + QString(245, QLatin1Char('x'));
         e.NomeColeta = QStringLiteral("\toperador\t");
         e.Ganho = 255;
         e.Filtro = 1;
     }},
    {"cells as computed",
     [](ExamData& e) {
         // Ten results, read up to kIntervalCount, go into row 5.
         const char* results[] = {"0.083s", "0.167s", "0.092s", "0.383s", "0.412s",
                                  "0.867s", "69 bpm", "0 °",    "- 50°",  "+ 30°"};
         for (int i = 0; i < kIntervalCount; ++i)
             e.TabelaValores[5][std::size_t(i)] = QString::fromUtf8(results[i]);
         // Columns 10 and 11 copy column 9's angle.
         e.TabelaValores[5][10] = e.TabelaValores[5][9];
         e.TabelaValores[5][11] = e.TabelaValores[5][9];
         // Rows 0 to 4 get signed numbers: odd leads use "+%4.2f" and even leads "- %4.2f"; for
         // example, r = 1, k = 2 gives 3 × 0.75 = 2.25, written "- 2.25".
         for (int r = 0; r < 5; ++r)
             for (int k = 0; k < kLeadCount; ++k)
                 e.TabelaValores[std::size_t(r)][std::size_t(k)] =
                     QString::asprintf(k % 2 ? "+%4.2f" : "- %4.2f", double(r + k) * 0.75);
     }},
    {"cells as earlier versions and hands left them",
     [](ExamData& e) {
         // Every cell first gets a comma decimal, then a few cells are overwritten with marker,
         // padded, unitless and signed forms.
         fillCells(e, "0,417s");
         e.TabelaValores[0][0] = QStringLiteral("MARCA0000000");
         e.TabelaValores[4][3] = QStringLiteral("+12.30      ");
         e.TabelaValores[5][6] = QStringLiteral("72");
         e.TabelaValores[5][7] = QStringLiteral("+60°");
         e.TabelaValores[5][9] = QStringLiteral("+ 40°");
         e.TabelaValores[5][10] = QStringLiteral("x");
     }},
    {"cells of blanks", [](ExamData& e) { fillCells(e, "            "); }},
};

// An empty fixture whose parameter is one EdgeRecord.
class RecordAdapterEdges : public ::testing::TestWithParam<EdgeRecord>
{};

TEST_P(RecordAdapterEdges, ComesBackAsItWas)
{
    ExamData record;
    record.idPaciente = 4;
    record.CarimboColeta = QStringLiteral("10/03/2025");
    // `fill` runs after the defaults, so "no patient key" can replace the 4 with -1.
    GetParam().fill(record);
    PointTable points;
    // Two points are set away from their defaults so the points check has something to compare.
    points.x(PointTable::PStart) = 120;
    points.y(PointTable::JPoint) = -3;
    expectRoundTrip(record, points);
}

INSTANTIATE_TEST_SUITE_P(Records, RecordAdapterEdges, ::testing::ValuesIn(kEdgeRecords),
                         [](const ::testing::TestParamInfo<EdgeRecord>& info) {
                             // gtest names may hold only letters, digits and underscores, hence
                             // the blank replacement.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_'));
                             return name.toStdString();
                         });

// The window's texts are what the exam holds: what is typed there wins over the record.
TEST(RecordAdapter, WindowTextsOverTheRecord)
{
    ExamData record;
    record.Nome = QStringLiteral("Nome gravado");
    record.Peso = QStringLiteral("70");
    record.CRMSol = QStringLiteral("111");
    ExamWindowTexts window = windowOf(record);
    // Both edited texts differ from the record's Nome and Peso; the expectations below read them
    // as the exam's name and weight.
    window.Edit01 = QStringLiteral("Nome digitado");
    window.Edit06 = QStringLiteral(" 72");
    const domain::Exam exam = examFrom(record, MeasurementSet{}, &window);
    EXPECT_EQ(exam.patientData.name, QStringLiteral("Nome digitado"));
    EXPECT_EQ(exam.clinical.weightKg.value(), 72);
    // The weight keeps its typed text with the leading blank, while its value is 72.
    EXPECT_EQ(format::fieldText(exam, domain::ExamFieldId::Peso), QStringLiteral(" 72"));
    // An unedited window text still yields the record's value, since windowOf copied it.
    EXPECT_EQ(exam.report.requestingCrm, QStringLiteral("111"));
    // Without window texts the record's own name is used.
    EXPECT_EQ(examFrom(record, MeasurementSet{}).patientData.name, QStringLiteral("Nome gravado"));
}

// Only a measurement's results: nothing marked, nothing measured, whatever the table says.
TEST(RecordAdapter, TheMeasurementRatherThanTheTable)
{
    ExamData record;
    fillCells(record, "+ 1.00");
    MeasurementSet m;
    // Only the heart rate interval is set; every other interval and every ST value stays empty.
    m.intervals[Interval::FC] = QStringLiteral("72 bpm");
    m.points.x(PointTable::R1) = 300;
    const domain::Exam exam = examFrom(record, m);
    EXPECT_EQ(exam.measurements.intervals[domain::Interval::FC].value(), 72.0f);
    // The table holds "+ 1.00" everywhere, yet with a measurement given, empty results stay
    // absent.
    EXPECT_FALSE(exam.measurements.intervals[domain::Interval::P].present());
    EXPECT_FALSE(exam.measurements.st[Lead::V1].present());
    EXPECT_EQ(exam.measurements.points.x(domain::PointTable::R1), 300);
    // Without a measurement, the table's "+ 1.00" is read as 1.0.
    EXPECT_EQ(examFrom(record).measurements.st[Lead::V1].value(), 1.0f);
}

} // namespace
} // namespace quorvex
