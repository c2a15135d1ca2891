#include "capture/leadsamples.h"
#include "format/examtexts.h"
#include "format/parsers.h"
#include "storage/cp1252.h"
#include "storage/examchecksum.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"
#include "storage/safefilename.h"
#include "support/examfilesamples.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>

namespace quorvex {
namespace {

const QString kSat = QString::fromUtf8("+60°");

ExamData fullExam()
{
    ExamData e;
    e.Exame = QStringLiteral("202400042");
    e.Nome = QString::fromUtf8("José Antônio da Conceição");
    e.Endereco = QString::fromUtf8("Rua São João, 12");
    e.CPF = QStringLiteral("123.456.789-00");
    e.Nascimento = QStringLiteral("03/04/1950");
    e.Idade = QStringLiteral("74");
    e.UnidadeIdade = QString::fromUtf8("Mês(es)");
    e.CT = QStringLiteral("190");
    e.CHDL = QStringLiteral("45");
    e.CLDL = QStringLiteral("120");
    e.Peso = QStringLiteral("81.5");
    e.Altura = QStringLiteral("172");
    e.IMC = QStringLiteral("27.5");
    e.Sexo = QStringLiteral("Masc.");
    e.Sistolica = QStringLiteral("130");
    e.Diastolica = QStringLiteral("85");
    e.Trig = QStringLiteral("150");
    e.Glic = QStringLiteral("99");
    e.MedSol = QStringLiteral("Dra. Ana Lima");
    e.CRMSol = QStringLiteral("12345-SP");
    e.MedLaudo = QString::fromUtf8("Dr. Cláudio Reis");
    e.CRMLaudo = QStringLiteral("54321-RJ");
    e.DataColeta = QStringLiteral("10/06/2024");
    e.HoraColeta = QStringLiteral("14:05:09");
    e.DataLaudo = QStringLiteral("11/06/2024");
    e.HoraLaudo = QStringLiteral("09:30:00");
    e.NomeColeta = QStringLiteral("tecnico1");
    e.Ganho = 2;
    e.Filtro = 1;
    for (int r = 0; r < ExamData::kTableRows; ++r)
        for (int c = 0; c < ExamData::kTableColumns; ++c)
            e.TabelaValores[r][c] = QStringLiteral("+%1.%2").arg(r).arg(c);
    e.TabelaValores[5][9] = kSat;
    e.TabelaValores[5][10] = kSat;
    e.TabelaValores[5][11] = kSat;
    e.Medicamentos = QString::fromUtf8("AAS 100 mg; atenolol");
    e.Dados = QString::fromUtf8("Dor torácica\nhá 2 dias");
    e.Laudo = QString::fromUtf8("Ritmo sinusal, eixo normal.");
    return e;
}

// Fills the history ring as acquisition does.
void record(LeadSamples& s, int bytes, int salt = 0)
{
    s.resetForAcquisition();
    for (int i = 0; i < bytes; ++i)
        s.storeHistory(std::uint8_t(i * 31 + salt));
}

QByteArray ringFrom(const LeadSamples& s, int from, int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += char(s.history()[(from + i) % LeadSamples::kHistorySize]);
    return out;
}

qint32 checksumOf(const QByteArray& b)
{
    return examChecksum(-1, reinterpret_cast<const std::uint8_t*>(b.constData()), std::uint32_t(b.size()));
}

// A file around any header and ECG bytes, with their true checksums.
QByteArray assemble(const QByteArray& header, const QByteArray& ecg)
{
    return "[CRC];" + QByteArray::number(header.size()) + ';' + QByteArray::number(checksumOf(header)) +
           ";\n[ECG];" + QByteArray::number(ecg.size()) + ';' + QByteArray::number(checksumOf(ecg)) + ";\n" +
           header + ecg;
}

struct FileParts
{
    QByteArray header;
    QByteArray ecg;
};

FileParts split(const QByteArray& file)
{
    const QList<QByteArray> l1 = file.left(file.indexOf('\n')).split(';');
    const qsizetype second = file.indexOf('\n') + 1;
    const qsizetype start = file.indexOf('\n', second) + 1;
    const int headerLength = l1.at(1).toInt();
    return {file.mid(start, headerLength), file.mid(start + headerLength)};
}

// Where the 200 point bytes start in a file.
qsizetype pointBlockOffset(const QByteArray& file)
{
    return file.indexOf("[PARAMETROS][@") + 14;
}

class ExamFileTest : public ::testing::Test
{
protected:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }

    // Reads into a fresh record, point table and store.
    ResultOf<int, StorageFailure> readBack(const QByteArray& file)
    {
        m_read = ExamData();
        m_readPoints = PointTable();
        m_readSamples = std::make_unique<LeadSamples>();
        return readExamFile(file, m_read, m_readPoints, *m_readSamples);
    }

    ExamData m_exam = fullExam();
    PointTable m_points;
    LeadSamples m_samples;
    ExamData m_read;
    PointTable m_readPoints;
    std::unique_ptr<LeadSamples> m_readSamples;
};

TEST_F(ExamFileTest, RoundTripKeepsEveryField)
{
    m_points.x(PointTable::PStart) = 812;
    m_points.y(PointTable::TMin) = -300;
    m_points.v[PointTable::Y][49] = 32767;
    record(m_samples, 500);
    const QByteArray file = buildExamFile(m_exam, m_points, m_samples);

    ExamData target;
    target.idPaciente = 77;
    target.ViewOnly = true;
    PointTable points;
    LeadSamples samples;
    for (int i = 0; i < 123; ++i)
        samples.commitFrame();
    samples.lead()[5 * LeadSamples::kSamplesPerLead + 9] = 700;
    const ResultOf<int, StorageFailure> r = readExamFile(file, target, points, samples);
    ASSERT_TRUE(r) << storageMessage(r).toStdString();

    const auto written = examFileTextFields(m_exam);
    const auto read = examFileTextFields(target);
    ASSERT_EQ(read.size(), 27u);
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(read[i].text, written[i].text) << read[i].name;
    EXPECT_EQ(target.Ganho, 2);
    EXPECT_EQ(target.Filtro, 1);
    EXPECT_EQ(target.TabelaValores, m_exam.TabelaValores);
    // SÂT stands three times at the end of the sixth row.
    for (int c = 9; c < 12; ++c)
        EXPECT_EQ(target.TabelaValores[5][c].text(), kSat);
    // Section texts keep the line feed that opens the next marker; ";" is free inside them.
    EXPECT_EQ(target.Medicamentos.text(), m_exam.Medicamentos.text() + '\n');
    EXPECT_EQ(target.Dados.text(), m_exam.Dados.text() + '\n');
    EXPECT_EQ(target.Laudo.text(), m_exam.Laudo.text() + '\n');
    EXPECT_EQ(target.CarimboColeta, QStringLiteral("14:05:09"));
    EXPECT_EQ(target.idPaciente, 77);
    EXPECT_TRUE(target.ViewOnly);
    EXPECT_EQ(points, m_points);

    // Unwrapped ring written with historyWrite 501: 502 bytes from position 0.
    EXPECT_EQ(r.value(), 502);
    EXPECT_EQ(samples.historyWrite(), 502);
    EXPECT_EQ(samples.historyOldest(), 0);
    EXPECT_FALSE(samples.historyWrapped());
    EXPECT_EQ(ringFrom(samples, 0, 502), ringFrom(m_samples, 0, 502));
    EXPECT_EQ(samples.count(), 0);
    EXPECT_EQ(samples.sample(5, 9), 0);
}

TEST_F(ExamFileTest, EmptyTextsAreWrittenAsNullAndReadBackEmpty)
{
    ExamData e;
    e.NomeColeta = QStringLiteral("tecnico1");
    e.Ganho = 2;
    e.Filtro = 1;
    e.TabelaValores[5][11] = kSat;
    record(m_samples, 0);
    const QByteArray file = buildExamFile(e, m_points, m_samples);
    // 26 fields, 71 cells and 3 sections.
    EXPECT_EQ(file.count("(null)"), 26 + 71 + 3);
    EXPECT_FALSE(split(file).header.contains(";;"));

    ASSERT_TRUE(readBack(file));
    const auto read = examFileTextFields(m_read);
    for (const auto& field : read)
        EXPECT_EQ(field.text.isEmpty(), QLatin1String(field.name) != QLatin1String("NomeColeta"))
            << field.name;
    EXPECT_EQ(m_read.NomeColeta.text(), QStringLiteral("tecnico1"));
    EXPECT_EQ(m_read.Ganho, 2);
    EXPECT_EQ(m_read.Filtro, 1);
    EXPECT_EQ(m_read.TabelaValores[5][11].text(), kSat);
    EXPECT_TRUE(m_read.TabelaValores[5][10].isEmpty());
    EXPECT_TRUE(m_read.Medicamentos.isEmpty());
    EXPECT_TRUE(m_read.Dados.isEmpty());
    EXPECT_TRUE(m_read.Laudo.isEmpty());
    // A new exam without recording: historyWrite 1 gives two ECG bytes.
    EXPECT_EQ(split(file).ecg.size(), 2);
}

// Earlier versions wrote "0" for every measure not taken. Such a file reads with those measures not
// given, and the body-mass index it wrote as "0" comes from its weight and height; a given index is
// kept as the file has it. Written again, a measure not given is "(null)".
TEST_F(ExamFileTest, MeasuresAnEarlierVersionWroteAsZeroAreReadAsNotGiven)
{
    for (BoundedText<5>* zero :
         {&m_exam.CT, &m_exam.CHDL, &m_exam.Trig, &m_exam.Glic, &m_exam.Sistolica, &m_exam.IMC})
        *zero = QStringLiteral("0");
    m_exam.CLDL = QStringLiteral("  0");
    m_exam.Peso = QStringLiteral("70");
    m_exam.Altura = QStringLiteral("175");
    m_exam.Idade = QStringLiteral("0"); // an age of days may be 0
    record(m_samples, 10);
    ASSERT_TRUE(readBack(buildExamFile(m_exam, m_points, m_samples)));
    for (const QString& notGiven : {m_read.CT.text(), m_read.CHDL.text(), m_read.CLDL.text(),
                                    m_read.Trig.text(), m_read.Glic.text(), m_read.Sistolica.text()})
        EXPECT_TRUE(notGiven.isEmpty()) << notGiven.toStdString();
    EXPECT_EQ(m_read.IMC.text().trimmed(), QStringLiteral("22"));
    EXPECT_EQ(m_read.Peso.text(), QStringLiteral("70"));
    EXPECT_EQ(m_read.Idade.text(), QStringLiteral("0"));
    EXPECT_EQ(m_read.Diastolica.text(), m_exam.Diastolica.text());

    EXPECT_EQ(buildExamFile(m_read, m_points, m_samples).count("(null)"),
              buildExamFile(m_exam, m_points, m_samples).count("(null)") + 6);

    m_exam.IMC = QStringLiteral("26");
    ASSERT_TRUE(readBack(buildExamFile(m_exam, m_points, m_samples)));
    EXPECT_EQ(m_read.IMC.text(), QStringLiteral("26"));
}

TEST_F(ExamFileTest, SmallFileByteForByte)
{
    ExamData e;
    e.Exame = QStringLiteral(" 7 ");
    e.Nome = QString::fromUtf8("Zé\t");
    e.DataColeta = QStringLiteral(" 1/02/2024");
    e.Ganho = 1;
    m_points.x(0) = -5;
    m_points.v[PointTable::Y][49] = 258;
    m_samples.resetForAcquisition(); // write position 1: bytes 0 and 1 are the ECG
    m_samples.history()[0] = 0x7E;
    m_samples.history()[1] = 0x3A;

    QByteArray expectedHeader = "7;Z\xE9;";
    for (int i = 0; i < 20; ++i)
        expectedHeader += "(null);";
    expectedHeader += " 1/02/2024;"; // dates and times are written untrimmed
    for (int i = 0; i < 4; ++i)
        expectedHeader += "(null);";
    expectedHeader += "1;0;";
    for (int i = 0; i < 72; ++i)
        expectedHeader += "(null);";
    expectedHeader += "\n[MEDICAMENTOS](null)\n[CLINICO](null)\n[LAUDO](null)\n[PARAMETROS][@";
    QByteArray block(200, '\0');
    block[0] = char(0xFB);
    block[1] = char(0xFF);
    block[198] = 0x02;
    block[199] = 0x01;
    expectedHeader += block + "]/n[CURVA]";
    const QByteArray expectedEcg("\x7E\x3A", 2);

    const QByteArray expected = "[CRC];" + QByteArray::number(expectedHeader.size()) + ";" +
                                QByteArray::number(checksumOf(expectedHeader)) + ";\n[ECG];2;" +
                                QByteArray::number(checksumOf(expectedEcg)) + ";\n" + expectedHeader +
                                expectedEcg;
    EXPECT_EQ(buildExamFile(e, m_points, m_samples), expected);
}

TEST_F(ExamFileTest, SeparatorsInsideTextsDoNotShiftTokens)
{
    m_exam.Nome = QStringLiteral("Ana;Maria");
    m_exam.Endereco = QStringLiteral(";;;");
    m_exam.TabelaValores[0][0] = QStringLiteral("1;2");
    m_exam.Medicamentos = QStringLiteral("AAS [100 mg]");
    m_exam.Dados = QStringLiteral("[[x]]");
    m_exam.Laudo = QStringLiteral("]");
    const QByteArray file = buildExamFile(m_exam, m_points, m_samples);

    const QByteArray header = split(file).header;
    const QByteArray fields = header.left(header.indexOf("\n[MEDICAMENTOS]"));
    ASSERT_TRUE(fields.endsWith(';'));
    const QList<QByteArray> tokens = fields.chopped(1).split(';');
    EXPECT_EQ(tokens.size(), 29 + 72);
    EXPECT_FALSE(tokens.contains(QByteArray()));

    ASSERT_TRUE(readBack(file));
    EXPECT_EQ(m_read.Nome.text(), QStringLiteral("Ana,Maria"));
    EXPECT_EQ(m_read.Endereco.text(), QStringLiteral(",,,"));
    EXPECT_EQ(m_read.CPF, m_exam.CPF);
    EXPECT_EQ(m_read.TabelaValores[0][0].text(), QStringLiteral("1,2"));
    EXPECT_EQ(m_read.TabelaValores[5][11].text(), kSat);
    EXPECT_EQ(m_read.Medicamentos.text(), QStringLiteral("AAS (100 mg)\n"));
    EXPECT_EQ(m_read.Dados.text(), QStringLiteral("((x))\n"));
    EXPECT_EQ(m_read.Laudo.text(), QStringLiteral(")\n"));
}

// A header of a foreign writer: the exam number, the name and the medication as given, 72 cells.
QByteArray foreignHeader(const QByteArray& number, const QByteArray& name, const QByteArray& medication)
{
    QByteArray header = number + ";" + name + ";";
    for (int i = 0; i < 25; ++i)
        header += "a;";
    header += "0;0;";
    for (int i = 0; i < 72; ++i)
        header += "ABCDEFGHIJKLMNO;";
    header += "\n[MEDICAMENTOS]" + medication + "\n[CLINICO]c\n[LAUDO]l\n[PARAMETROS][@" +
              QByteArray(200, '\0') + "]/n[CURVA]";
    return header;
}

TEST_F(ExamFileTest, ReaderCutsLongTextsToTheirCapacitiesAndSaysWhatWasKept)
{
    // A foreign writer may put longer texts in; they are cut as they are copied in, and listed.
    const QByteArray file = assemble(foreignHeader("2024", "Ana", QByteArray(300, 'm')), "x");
    std::vector<CutText> cut;
    m_read = ExamData();
    LeadSamples samples;
    ASSERT_TRUE(readExamFile(file, m_read, m_readPoints, samples, &cut));
    EXPECT_EQ(m_read.TabelaValores[3][3].text(), QStringLiteral("ABCDEFGHIJKL"));
    EXPECT_EQ(m_read.Medicamentos.size(), 250);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cutTextsNotice(cut),
              QStringLiteral(
                  "Texto maior que o campo, cortado: TabelaValores (15 caracteres, mantidos os primeiros "
                  "12); Medicamentos (300 caracteres, mantidos os primeiros 250)"));
    // Read as domain values, the same texts are cut and listed.
    const ResultOf<ExamFileContents, StorageFailure> contents = readExamFile(file);
    ASSERT_TRUE(contents);
    EXPECT_EQ(cutTextsNotice(contents.value().cut), cutTextsNotice(cut));
    EXPECT_EQ(contents.value().exam.clinical.medication.size(), 250);
    // The line feed that ends a section text is the layout's: a text as long as its field is whole.
    ASSERT_TRUE(readExamFile(assemble(foreignHeader("2024", "Ana", QByteArray(250, 'm')), "x"), m_read,
                             m_readPoints, samples, &cut));
    EXPECT_EQ(m_read.Medicamentos.size(), 250);
    EXPECT_EQ(cut.size(), 1u); // the value cells only
}

// A name or exam number longer than its field is not cut: two patients whose names differ only
// past the 50th character would become one.
TEST_F(ExamFileTest, ReaderRefusesANameOrExamNumberLongerThanItsField)
{
    const QByteArray longName = "Maria Aparecida da Conceição dos Santos Oliveira Costa";
    const struct
    {
        const char* what;
        QByteArray number;
        QByteArray name;
        const char* reason;
    } cases[] = {
        {"name of 51 characters", "2024", QByteArray(51, 'N'), "Nome com 51 caracteres (máximo 50)"},
        {"name whose last word is past the field", "2024", longName + " Filho",
         "Nome com 60 caracteres (máximo 50)"},
        {"exam number of 21 characters", QByteArray(21, '9'), "Ana", "Exame com 21 caracteres (máximo 20)"},
    };
    for (const auto& c : cases) {
        ExamData exam;
        exam.Nome = QStringLiteral("Aberto");
        const ResultOf<int, StorageFailure> r =
            readExamFile(assemble(foreignHeader(c.number, toCp1252(QString::fromUtf8(c.name)), "m"), "x"),
                         exam, m_readPoints, m_samples);
        EXPECT_EQ(r.reason(), StorageFailure::TextTooLong) << c.what;
        EXPECT_EQ(r.detail(), QString::fromUtf8(c.reason)) << c.what;
        EXPECT_EQ(exam.Nome.text(), QStringLiteral("Aberto")) << c.what; // the open exam is untouched
    }
    // Exactly as long as the field is read whole.
    ASSERT_TRUE(readBack(assemble(foreignHeader(QByteArray(20, '9'), QByteArray(50, 'N'), "m"), "x")));
    EXPECT_EQ(m_read.Nome.size(), 50);
    EXPECT_EQ(m_read.Exame.size(), 20);
}

struct PointCase
{
    std::int32_t value;
    std::uint8_t low, high;
    std::int32_t readBack;
};

class PointBlockTest : public ExamFileTest, public ::testing::WithParamInterface<PointCase>
{};

TEST_P(PointBlockTest, KeepsLowSixteenBitsSignExtended)
{
    const PointCase c = GetParam();
    for (int slot : {0, 49}) {
        m_points.clear();
        m_points.x(slot) = c.value;
        m_points.y(slot) = c.value;
        const QByteArray file = buildExamFile(m_exam, m_points, m_samples);
        for (int row : {0, 1}) {
            const qsizetype at = pointBlockOffset(file) + row * 100 + 2 * slot;
            EXPECT_EQ(std::uint8_t(file[at]), c.low);
            EXPECT_EQ(std::uint8_t(file[at + 1]), c.high);
        }
        ASSERT_TRUE(readBack(file));
        EXPECT_EQ(m_readPoints.x(slot), c.readBack);
        EXPECT_EQ(m_readPoints.y(slot), c.readBack);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, PointBlockTest,
                         ::testing::Values(PointCase{70000, 0x70, 0x11, 4464}, PointCase{-5, 0xFB, 0xFF, -5},
                                           PointCase{40000, 0x40, 0x9C, -25536},
                                           PointCase{0x5B5B, 0x5B, 0x5B, 0x5B5B}, // "[[" in the block
                                           PointCase{0x5D00, 0x00, 0x5D, 0x5D00}, // 0 and "]"
                                           PointCase{-32768, 0x00, 0x80, -32768}));

TEST_F(ExamFileTest, WrappedHistoryIsWrittenWholeAndReadForReplay)
{
    record(m_samples, LeadSamples::kHistorySize + 123, 5);
    ASSERT_TRUE(m_samples.historyWrapped());
    const QByteArray file = buildExamFile(m_exam, m_points, m_samples);
    const QByteArray ecg = split(file).ecg;
    ASSERT_EQ(ecg.size(), LeadSamples::kHistorySize);
    EXPECT_EQ(ecg, ringFrom(m_samples, m_samples.historyOldest(), LeadSamples::kHistorySize));

    const ResultOf<int, StorageFailure> r = readBack(file);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value(), LeadSamples::kHistorySize);
    EXPECT_EQ(m_readSamples->historyWrite(), LeadSamples::kHistorySize - 1);
    EXPECT_EQ(m_readSamples->historyOldest(), 0);
    EXPECT_FALSE(m_readSamples->historyWrapped());
    EXPECT_EQ(ringFrom(*m_readSamples, 0, LeadSamples::kHistorySize - 1),
              ecg.left(LeadSamples::kHistorySize - 1));
}

struct DamageCase
{
    const char* name;
    std::function<QByteArray(const QByteArray& file)> damage;
    StorageFailure reason;
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

QByteArray withHeader(const QByteArray& file, const std::function<void(QByteArray&)>& edit)
{
    FileParts p = split(file);
    edit(p.header);
    return assemble(p.header, p.ecg);
}

const DamageCase kDamage[] = {
    {"HeaderByteFlipped",
     [](QByteArray f) {
         f[split(f).header.size() / 2 + 40] ^= 0x01;
         return f;
     },
     StorageFailure::HeaderChecksum},
    {"EcgByteFlipped",
     [](QByteArray f) {
         f[f.size() - 3] ^= 0x40;
         return f;
     },
     StorageFailure::EcgChecksum},
    {"TruncatedInEcg", [](const QByteArray& f) { return f.chopped(1); }, StorageFailure::EcgLength},
    {"TruncatedInHeader", [](const QByteArray& f) { return f.left(f.indexOf("[LAUDO]")); },
     StorageFailure::HeaderLength},
    {"HeaderLengthNotANumber", [](QByteArray f) { return f.replace(0, f.indexOf(';', 6), "[CRC];12a"); },
     StorageFailure::HeaderLength},
    {"HeaderLengthNegative", [](QByteArray f) { return f.replace(0, f.indexOf(';', 6), "[CRC];-5"); },
     StorageFailure::HeaderLength},
    {"HeaderLengthHuge",
     [](QByteArray f) { return f.replace(0, f.indexOf(';', 6), "[CRC];99999999999999999999"); },
     StorageFailure::HeaderLength},
    {"HeaderChecksumNotANumber",
     [](QByteArray f) {
         const qsizetype a = f.indexOf(';', 6) + 1;
         return f.replace(a, f.indexOf(';', a) - a, "x");
     },
     StorageFailure::HeaderChecksum},
    {"WrongFirstLabel", [](QByteArray f) { return f.replace(0, 5, "[CRX]"); }, StorageFailure::HeaderLength},
    {"EcgLengthNegative",
     [](QByteArray f) {
         const qsizetype l2 = f.indexOf('\n') + 1;
         return f.replace(l2, f.indexOf(';', l2 + 6) - l2, "[ECG];-1");
     },
     StorageFailure::EcgLength},
    {"EcgLengthAboveRing",
     [](const QByteArray& f) { return assemble(split(f).header, QByteArray(40001, 'e')); },
     StorageFailure::EcgLength},
    {"FirstLineWithoutLineFeed", [](const QByteArray& f) { return QByteArray(120, '[') + f; },
     StorageFailure::HeaderLength},
    {"SecondLineMissing", [](const QByteArray& f) { return f.left(f.indexOf('\n') + 1); },
     StorageFailure::EcgLength},
    {"Garbage", [](const QByteArray&) { return QByteArray("\x00\xFF garbage\n;;;\n", 16); },
     StorageFailure::HeaderLength},
    {"Empty", [](const QByteArray&) { return QByteArray(); }, StorageFailure::HeaderLength},
    // Layouts that a true checksum does not make sound.
    {"TooFewTokens",
     [](const QByteArray& f) {
         return withHeader(f, [](QByteArray& h) { h = h.left(h.indexOf("(null)")); });
     },
     StorageFailure::HeaderLayout},
    {"GainNotANumber",
     [](const QByteArray& f) { return withHeader(f, [](QByteArray& h) { h.replace(";2;1;", ";x;1;"); }); },
     StorageFailure::HeaderLayout},
    {"FilterOutOfRange",
     [](const QByteArray& f) { return withHeader(f, [](QByteArray& h) { h.replace(";2;1;", ";2;256;"); }); },
     StorageFailure::HeaderLayout},
    {"MarkerMissing",
     [](const QByteArray& f) {
         return withHeader(f, [](QByteArray& h) { h.replace("[CLINICO]", "CLINICO"); });
     },
     StorageFailure::HeaderLayout},
    {"MarkerRenamed",
     [](const QByteArray& f) {
         return withHeader(f, [](QByteArray& h) { h.replace("[LAUDO]", "[LAUDOS]"); });
     },
     StorageFailure::HeaderLayout},
    {"NoPointMark",
     [](const QByteArray& f) { return withHeader(f, [](QByteArray& h) { h.replace("][@", "]["); }); },
     StorageFailure::HeaderLayout},
    {"ShortPointBlock",
     [](const QByteArray& f) { return withHeader(f, [](QByteArray& h) { h.chop(10 + 1); }); },
     StorageFailure::HeaderLayout},
};

class DamagedFileTest : public ExamFileTest, public ::testing::WithParamInterface<DamageCase>
{};

TEST_P(DamagedFileTest, IsRefusedAndTakesNothingOver)
{
    m_points.x(3) = 99;
    record(m_samples, 300);
    const QByteArray file = GetParam().damage(buildExamFile(m_exam, m_points, m_samples));

    ExamData exam;
    exam.Nome = QStringLiteral("aberto");
    exam.CarimboColeta = QStringLiteral("antes");
    PointTable points;
    points.y(7) = 42;
    LeadSamples samples;
    record(samples, 50, 9);
    for (int i = 0; i < 17; ++i)
        samples.commitFrame();
    samples.lead()[3] = 512;
    const ExamData examBefore = exam;
    const PointTable pointsBefore = points;
    const QByteArray historyBefore = ringFrom(samples, 0, LeadSamples::kHistorySize);

    const ResultOf<int, StorageFailure> r = readExamFile(file, exam, points, samples);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason(), GetParam().reason);
    const ResultOf<ExamFileContents, StorageFailure> contents = readExamFile(file);
    EXPECT_FALSE(contents);
    EXPECT_EQ(contents.reason(), GetParam().reason);
    EXPECT_EQ(contents.detail(), r.detail());
    EXPECT_EQ(examFileTextFields(exam)[1].text, QStringLiteral("aberto"));
    EXPECT_EQ(exam.CarimboColeta, examBefore.CarimboColeta);
    EXPECT_EQ(exam.TabelaValores, examBefore.TabelaValores);
    EXPECT_TRUE(exam.Laudo.isEmpty());
    EXPECT_EQ(exam.Ganho, 0);
    EXPECT_EQ(points, pointsBefore);
    EXPECT_EQ(ringFrom(samples, 0, LeadSamples::kHistorySize), historyBefore);
    EXPECT_EQ(samples.historyWrite(), 51);
    EXPECT_EQ(samples.count(), 17);
    EXPECT_EQ(samples.lead()[3], 512);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFileTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExamFileTest, AnExamIsWrittenAndReadAsItsRecordIs)
{
    m_points.x(PointTable::PStart) = 812;
    m_points.y(PointTable::TMin) = -300;
    record(m_samples, 500);
    const domain::Recording recording = recordingOf(m_samples);
    const QByteArray file = buildExamFile(m_exam, m_points, recording);
    domain::Exam exam = examFrom(m_exam);
    exam.measurements.points.v = m_points.v;
    EXPECT_EQ(buildExamFile(exam, recording), file);

    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(file);
    ASSERT_TRUE(read) << storageMessage(read.status()).toStdString();
    EXPECT_EQ(read.value().ecgLength, int(recording.bytes.size()));
    EXPECT_EQ(read.value().recording.bytes, recording.bytes);
    EXPECT_EQ(read.value().exam.measurements.points.v, m_points.v);
    EXPECT_TRUE(read.value().cut.empty());
    ExamData record;
    PointTable points;
    domain::Recording again;
    ASSERT_TRUE(readExamFile(file, record, points, again));
    EXPECT_EQ(buildExamFile(read.value().exam, read.value().recording), buildExamFile(record, points, again));
}

// An exam may hold texts longer than their fields (typed elsewhere, read from a column): the file
// holds what the open exam would have kept of them, and reads back as that.
TEST_F(ExamFileTest, AnExamWithTextsPastTheirFieldsIsWrittenAsItsRecordIs)
{
    using Field = domain::ExamFieldId;
    const std::pair<Field, QString> longTexts[] = {
        {Field::Nome, QString(49, QLatin1Char('n')) + QStringLiteral("  Filho")},
        {Field::Endereco, QStringLiteral("Rua;") + QString(60, QLatin1Char('r'))},
        {Field::Exame, QString(25, QLatin1Char('9'))},
        {Field::HoraColeta, QStringLiteral("14:05:09 do dia seguinte")},
        {Field::Peso, QStringLiteral("  80  kg")},
        {Field::Medicamentos, QStringLiteral("[") + QString(300, QLatin1Char('m'))},
        {Field::Laudo, QString(499, QLatin1Char('l')) + QStringLiteral(" ]")},
    };
    domain::Exam exam = examFrom(m_exam);
    for (const auto& [field, text] : longTexts)
        format::setFieldText(exam, field, text);
    exam.measurements.amplitudes[0][Lead::V1] = format::level(QStringLiteral("+1234567890.25"));
    exam.measurements.satRepeatsAsArrived[1] = QStringLiteral("mão editada no arquivo");
    exam.measurements.points.v[1][7] = -12;
    record(m_samples, 40);
    const domain::Recording recording = recordingOf(m_samples);

    ExamData kept;
    recordFrom(exam, kept);
    PointTable points;
    points.v = exam.measurements.points.v;
    const QByteArray file = buildExamFile(exam, recording);
    EXPECT_EQ(file, buildExamFile(kept, points, recording));

    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(file);
    ASSERT_TRUE(read) << storageMessage(read.status()).toStdString();
    EXPECT_TRUE(read.value().cut.empty());
    EXPECT_EQ(read.value().exam.patientData.name, QString(49, QLatin1Char('n')));
    EXPECT_EQ(read.value().exam.number, QString(20, QLatin1Char('9')));
    EXPECT_EQ(format::fieldText(read.value().exam, Field::Peso), QStringLiteral("80"));
    EXPECT_EQ(read.value().exam.report.text, QString(499, QLatin1Char('l')) + QStringLiteral("\n"));
    EXPECT_EQ(format::valueTable(read.value().exam.measurements)[0][std::size_t(Lead::V1)],
              QStringLiteral("+1234567890."));
    EXPECT_EQ(read.value().exam.measurements.satRepeatsAsArrived[1], QStringLiteral("mão editada"));
    EXPECT_EQ(read.value().exam.measurements.points, exam.measurements.points);
    EXPECT_EQ(buildExamFile(read.value().exam, read.value().recording), file);
}

TEST_F(ExamFileTest, SavesAndReadsThroughThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("exame.crv"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older and longer content that must be replaced entirely");
    old.close();

    const QByteArray file = buildExamFile(m_exam, m_points, m_samples);
    ASSERT_TRUE(saveExamFile(path, file));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), file);

    ExamData exam;
    PointTable points;
    LeadSamples samples;
    EXPECT_TRUE(readExamFile(path, exam, points, samples));
    EXPECT_EQ(exam.Nome, m_exam.Nome);

    const Result<StorageFailure> unwritable =
        saveExamFile(dir.filePath(QStringLiteral("no/such/folder/x.crv")), file);
    EXPECT_EQ(unwritable.reason(), StorageFailure::ExamFileUnwritable);
    EXPECT_FALSE(unwritable.detail().isEmpty()); // the system's reason
    EXPECT_EQ(storageMessage(unwritable),
              QStringLiteral("Não foi possível gravar o arquivo do exame\n") + unwritable.detail());
    // A file that cannot be opened is not read, and the windows say nothing about it.
    const ResultOf<int, StorageFailure> missing =
        readExamFile(dir.filePath(QStringLiteral("absent.crv")), exam, points, samples);
    EXPECT_EQ(missing.reason(), StorageFailure::ExamFileUnreadable);
    EXPECT_FALSE(missing.detail().isEmpty());
    EXPECT_TRUE(storageMessage(missing).isEmpty());
}

TEST(ExamFileNames, PathKeepsFoldersAndCutsTheNameAtItsFirstDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a.b/exame.final", "/a.b/exame.crv"},
        {"/home/u/202400042Ana.Maria.crv", "/home/u/202400042Ana.crv"},
        {"C:\\ORN.1\\exame.tar.gz", "C:\\ORN.1\\exame.crv"},
        {"/dir/exame", "/dir/exame.crv"},
        {"exame.crv", "exame.crv"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(examFilePath(QString::fromLatin1(chosen)), QString::fromLatin1(written)) << chosen;
    EXPECT_EQ(defaultExamFileName(QStringLiteral("202400042"), QStringLiteral("Ana")),
              QStringLiteral("202400042Ana"));
}

TEST_F(ExamFileTest, SavedFileIsReadableByItsOwnerAlone)
{
    const auto mode = [](const QString& path) {
        struct stat st
        {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray file = buildExamFile(m_exam, m_points, m_samples);
    // A new file, and one replacing a file that every account could read; the umask may only take
    // more away.
    const struct
    {
        mode_t umask;
        const char* name;
        bool replaces;
        mode_t expected;
    } cases[] = {{0022, "novo.crv", false, 0600},
                 {0022, "antigo.crv", true, 0600},
                 {0077, "novo2.crv", false, 0600},
                 {0277, "novo3.crv", false, 0400}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        if (c.replaces) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                           QFile::ReadOther));
        }
        const mode_t previous = ::umask(c.umask);
        const Result<StorageFailure> saved = saveExamFile(path, file);
        ::umask(previous);
        ASSERT_TRUE(saved) << saved.detail().toStdString();
        EXPECT_EQ(mode(path), c.expected) << c.name;
    }
}

TEST(ExamFileNames, NamesFromTypedTextStayInTheirFolder)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("202400042Ana Maria"), QStringLiteral("202400042Ana Maria")},
        {QStringLiteral("202400042Dr. Ana"), QStringLiteral("202400042Dr. Ana")},
        {QStringLiteral("2024/../../etc/passwd"), QStringLiteral("2024_____etc_passwd")},
        {QStringLiteral("..\\..\\Windows"), QStringLiteral("____Windows")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(".oculto"), QStringLiteral("_oculto")},
        {QStringLiteral("  .oculto"), QStringLiteral("_oculto")},
        {QStringLiteral("Ana...Lima"), QStringLiteral("Ana_.Lima")},
        {QStringLiteral("a<b>c:d\"e|f?g*h"), QStringLiteral("a_b_c_d_e_f_g_h")},
        {QStringLiteral("Ana\tLima\n") + QChar(0) + QChar(0x7F), QStringLiteral("Ana_Lima___")},
        {QStringLiteral("Ana Lima. . "), QStringLiteral("Ana Lima")},
        {QStringLiteral("CON"), QStringLiteral("_CON")},
        {QStringLiteral("nul.crv"), QStringLiteral("_nul.crv")},
        {QStringLiteral("com1"), QStringLiteral("_com1")},
        {QStringLiteral("LPT9.txt"), QStringLiteral("_LPT9.txt")},
        {QStringLiteral("COM10"), QStringLiteral("COM10")},
        {QStringLiteral("Console"), QStringLiteral("Console")},
        {QString(), QStringLiteral("sem nome")},
        {QStringLiteral("   "), QStringLiteral("sem nome")},
        {QString::fromUtf8("José Conceição"), QString::fromUtf8("José Conceição")},
        {QString(300, QChar(0x00E9)), QString(100, QChar(0x00E9))},
    };
    for (const auto& [typed, name] : cases) {
        EXPECT_EQ(safeFileName(typed), name) << typed.toStdString();
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                     name.contains(QLatin1String("..")));
    }
    // The name the export dialog offers.
    EXPECT_EQ(defaultExamFileName(QStringLiteral("202400042"), QStringLiteral("../Ana/Lima")),
              QStringLiteral("202400042__Ana_Lima"));
}

TEST(ExamFileNames, CompletenessNeedsTheNameAndTheAge)
{
    struct Case
    {
        const char *name, *age;
        bool complete;
    };
    const Case cases[] = {
        {"Anas", "30", true},
        {"Ana", "30", false},
        {"  Al", "30", true}, // the name is counted as typed
        {"Anas", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPatientDataComplete(QString::fromLatin1(c.name), QString::fromLatin1(c.age)), c.complete)
            << c.name << '/' << c.age;
}

// Writes the seed corpus of the exam-file fuzzer; run with --gtest_also_run_disabled_tests and
// QUORVEX_SEED_DIR set to fuzz/corpus/fuzz_exam_file.
TEST_F(ExamFileTest, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("QUORVEX_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    const auto save = [&](const char* name, const QByteArray& bytes) {
        ASSERT_TRUE(saveExamFile(QDir(dir).filePath(QLatin1String(name)), bytes));
    };
    m_points.x(PointTable::PStart) = 812;
    m_points.y(PointTable::PStart) = 0x5B;
    record(m_samples, 600);
    save("full.crv", buildExamFile(m_exam, m_points, m_samples));
    record(m_samples, 0);
    save("empty.crv", buildExamFile(ExamData(), PointTable(), m_samples));
}

} // namespace
} // namespace quorvex
