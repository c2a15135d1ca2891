// The exam files the digest test reads (tests/data/digest/exams), made once and committed; the
// recipe is in tests/data/digest/README.md. Disabled: it runs only when asked for by name, and a
// run that writes files that differ from the committed ones changes every digest.
#include "capture/leadsamples.h"
#include "devsim/devicesimulator.h"
#include "measurement/computations.h"
#include "measurement/pointtable.h"
#include "storage/clinicalvalues.h"
#include "storage/examchecksum.h"
#include "storage/examdata.h"
#include "storage/examfile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

// `frames` frames of the simulated device's ECG (heart drawn from `seed`) into the history ring.
void record(LeadSamples& samples, std::uint32_t seed, int frames)
{
    SimOptions options;
    options.ecg.seed = seed;
    DeviceSimulator device{options};
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    for (int i = 0; i < frames; ++i)
        samples.storeHistory(frame, device.nextFrame(frame));
}

// `base` repeated up to exactly `capacity` characters.
QString filled(const QString& base, int capacity)
{
    QString text;
    while (text.size() < capacity)
        text += base;
    return text.left(capacity);
}

// The file with its header changed by `change` and its header checksum made again: a file another
// program could have written, with texts this one does not write.
QByteArray withHeader(const QByteArray& file, const std::function<void(QByteArray&)>& change)
{
    const qsizetype crcEnd = file.indexOf('\n') + 1;
    const qsizetype ecgEnd = file.indexOf('\n', crcEnd) + 1;
    const QList<QByteArray> crc = file.left(crcEnd).split(';');
    const qsizetype headerLength = crc[1].toLongLong();
    QByteArray header = file.mid(ecgEnd, headerLength);
    change(header);
    const std::int32_t sum = examChecksum(-1, reinterpret_cast<const std::uint8_t*>(header.constData()),
                                          std::uint32_t(header.size()));
    return "[CRC];" + QByteArray::number(header.size()) + ';' + QByteArray::number(sum) + ";\n" +
           file.mid(crcEnd, ecgEnd - crcEnd) + header + file.mid(ecgEnd + headerLength);
}

void measuredTable(ExamData& e, float scale, const char* const (&intervals)[12])
{
    const float waves[5] = {1.2f, 9.8f, -2.4f, 2.6f, 0.1f};
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 12; ++k)
            e.TabelaValores[std::size_t(row)][std::size_t(k)] =
                signedMillimetreText(scale * waves[row] * (1 - 0.05f * float(k)));
    for (int i = 0; i < 12; ++i)
        e.TabelaValores[5][std::size_t(i)] = QString::fromUtf8(intervals[i]);
}

// The points of one measured beat: the eleven interval marks, the ST page's J point, and the
// wave extremes of D1 and aVF.
PointTable measuredPoints(int shift)
{
    PointTable p;
    const int xs[13] = {400, 430, 460, 490, 620, 470, 660, 850, 560, 390, 390, 390, 77};
    const int ys[13] = {301, 298, 305, 296, 300, 180, 182, 179, 290, 300, 310, 320, 495};
    for (int slot = 0; slot < 13; ++slot) {
        p.x(slot) = xs[slot] + (slot < 12 ? shift : 0);
        p.y(slot) = ys[slot];
    }
    p.y(PointTable::JPoint) = 490 + shift;
    for (int slot = PointTable::PMax; slot <= PointTable::TMin; ++slot) {
        p.x(slot) = 250 - 17 * (slot - PointTable::PMax);
        p.y(slot) = -120 + 31 * (slot - PointTable::PMax);
    }
    return p;
}

ExamData adultComplete()
{
    ExamData e;
    e.Exame = QStringLiteral("202600101");
    e.Nome = QString::fromUtf8("José Antônio Conceição Araújo");
    e.Endereco = QString::fromUtf8("Av. São João, 1500 - ap. 12 - São Paulo");
    e.CPF = QStringLiteral("123.456.789-09");
    e.Nascimento = QStringLiteral("14/03/1961");
    e.Idade = QStringLiteral("64");
    e.UnidadeIdade = QStringLiteral("Ano(s)");
    e.Peso = QStringLiteral("81");
    e.Altura = QStringLiteral("176");
    e.IMC = bodyMassIndexText(e.Peso, e.Altura);
    e.Sexo = QStringLiteral("Masc.");
    e.Sistolica = QStringLiteral("140");
    e.Diastolica = QStringLiteral("90");
    e.CT = QStringLiteral("220");
    e.CHDL = QStringLiteral("45");
    e.CLDL = QStringLiteral("150");
    e.Trig = QStringLiteral("180");
    e.Glic = QStringLiteral("105");
    e.MedSol = QString::fromUtf8("Dr. Álvaro Peçanha");
    e.CRMSol = QStringLiteral("98765-SP");
    e.MedLaudo = QStringLiteral("Dra. Lia Moreira");
    e.CRMLaudo = QStringLiteral("CRM 4321");
    e.HoraColeta = QStringLiteral("08:15:42");
    e.DataColeta = QStringLiteral("09/03/2026");
    e.HoraLaudo = QStringLiteral("10:20:05");
    e.DataLaudo = QStringLiteral("09/03/2026");
    e.Medicamentos = QStringLiteral("Losartana 50 mg; AAS 100 mg");
    e.Laudo = QString::fromUtf8("Ritmo sinusal.\nSobrecarga [leve] de ventrículo esquerdo.\n"
                                "Alterações difusas da repolarização ventricular.");
    e.Dados = QString::fromUtf8("Hipertensão arterial há 10 anos.\nDor torácica atípica; nega síncope.");
    e.NomeColeta = QStringLiteral("tecnico");
    e.Ganho = 1;
    e.Filtro = 1;
    const char* const intervals[12] = {"0.092s", "0.160s", "0.088s", "0.380s", "0.401s", "0.833s",
                                       "72",     "+ 60°",  "+ 45°",  "+ 40°",  "+ 40°",  "+ 40°"};
    measuredTable(e, 1.0f, intervals);
    return e;
}

struct Made
{
    const char* name;
    QByteArray bytes;
};

std::vector<Made> makeExams()
{
    std::vector<Made> made;

    // Accents, a CPF, every clinical value, a measured beat with its ST level, a report of several
    // lines, and a history ring that wrapped (40000 bytes).
    {
        LeadSamples samples;
        record(samples, 11, 2600);
        EXPECT_EQ(samples.recordingSize(), LeadSamples::kHistorySize);
        made.push_back({"adult-complete", buildExamFile(adultComplete(), measuredPoints(0), samples)});
    }
    // Empty clinical values, no date of birth, a report of ten characters (no report), nothing
    // measured, a short recording.
    {
        ExamData e;
        e.Exame = QStringLiteral("202600102");
        e.Nome = QStringLiteral("Ana Lima");
        e.Idade = QStringLiteral("30");
        e.UnidadeIdade = QStringLiteral("Ano(s)");
        e.Sexo = QStringLiteral("Fem.");
        e.DataColeta = QStringLiteral("09/03/2026");
        e.HoraColeta = QStringLiteral("11:00:00");
        e.Laudo = QStringLiteral("Sem laudo.");
        e.NomeColeta = QStringLiteral("tecnico");
        e.Ganho = 1;
        LeadSamples samples;
        record(samples, 12, 600);
        made.push_back({"sparse", buildExamFile(e, PointTable{}, samples)});
    }
    // Every text at its capacity, Windows-1252's edge characters, ";" and "[" "]" that the file
    // escapes, a child's age in months and the gain of 20 mm/mV.
    {
        const QString edge = QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ¡¿ÿ");
        ExamData e;
        e.Exame = QStringLiteral("202600103");
        e.Nome = filled(QString::fromUtf8("Zoë Ÿvonne Œuvray Šmid "), 50);
        e.Endereco = filled(QString::fromUtf8("Rua Ñandú, nº 9; ") + edge, 50);
        e.CPF = QStringLiteral("987.654.321-00");
        e.Nascimento = QStringLiteral("29/02/2024");
        e.Idade = QStringLiteral("11");
        e.UnidadeIdade = QString::fromUtf8("Mês(es)");
        e.Peso = QStringLiteral("9.850");
        e.Altura = QStringLiteral("74.50");
        e.IMC = QStringLiteral("17.74");
        e.Sexo = QStringLiteral("Fem.");
        for (auto* field : {&e.Sistolica, &e.Diastolica, &e.CT, &e.CHDL, &e.CLDL, &e.Trig, &e.Glic})
            *field = QStringLiteral("999.9");
        e.MedSol = filled(QString::fromUtf8("Dr. Ícaro Ñúñez ‰ "), 50);
        e.CRMSol = QStringLiteral("1234567-RJ");
        e.MedLaudo = filled(QString::fromUtf8("Dra. Œlla Ÿates "), 50);
        e.CRMLaudo = QStringLiteral("7654321-MG");
        e.HoraColeta = QStringLiteral("23:59:59");
        e.DataColeta = QStringLiteral("28/02/2026");
        e.HoraLaudo = QStringLiteral("00:00:01");
        e.DataLaudo = QStringLiteral("01/03/2026");
        e.Medicamentos = filled(QStringLiteral("Amoxicilina; [dose] ") + edge + QLatin1Char(' '), 250);
        e.Laudo = filled(QStringLiteral("Taquicardia [sinusal]; ") + edge + QLatin1Char('\n'), 500);
        e.Dados = filled(QString::fromUtf8("Febre há 2 dias [38,5 °C]; ") + edge + QLatin1Char('\n'), 1000);
        e.NomeColeta = filled(QString::fromUtf8("Técnica Ÿ "), 50);
        e.Ganho = 2;
        e.Filtro = 3;
        for (auto& row : e.TabelaValores)
            for (auto& cell : row)
                cell = QStringLiteral("-123.4567890");
        LeadSamples samples;
        record(samples, 13, 1500);
        made.push_back({"capacities", buildExamFile(e, measuredPoints(40), samples)});
    }
    // Texts this program does not write, as other versions or hands left them: weight "070",
    // height "abc", a comma in an interval, a cell of 13 characters, a collection time without
    // its leading zero, a sex not in the list. (A date in another form than dd/MM/yyyy is refused
    // when the exam is filed, so the dates are in the usual form.)
    {
        ExamData e;
        e.Exame = QStringLiteral("202600104");
        e.Nome = QStringLiteral("Pedro Henrique Souza");
        e.Nascimento = QStringLiteral("01/02/1980");
        e.Idade = QStringLiteral("046");
        e.UnidadeIdade = QStringLiteral("Ano(s)");
        e.Peso = QStringLiteral("070");
        e.Altura = QStringLiteral("abc");
        e.Sexo = QStringLiteral("M");
        e.Sistolica = QStringLiteral("12x8");
        e.DataColeta = QStringLiteral("09/03/2026");
        e.HoraColeta = QStringLiteral("8:05:09");
        e.Laudo = QStringLiteral("  Laudo com espaços  ");
        e.NomeColeta = QStringLiteral("tecnico");
        e.Ganho = 0;
        const char* const intervals[12] = {"0,417s", "0.16", "88ms",  "",       "0.401s", "1s",
                                           "072",    "+60°", "- 30°", "(null)", "x",      "+ 40°"};
        measuredTable(e, 0.5f, intervals);
        e.TabelaValores[0][0] = QStringLiteral("MARCA0000000");
        LeadSamples samples;
        record(samples, 14, 900);
        made.push_back(
            {"odd-texts", withHeader(buildExamFile(e, measuredPoints(-30), samples), [](QByteArray& header) {
                 header.replace("MARCA0000000;", "+123.45678901;");
                 EXPECT_TRUE(header.contains("+123.45678901;"));
             })});
    }
    // A second exam of the first patient (same name and CPF), and a namesake with another CPF.
    {
        ExamData e = adultComplete();
        e.Exame = QStringLiteral("202600105");
        e.DataColeta = QStringLiteral("10/03/2026");
        e.HoraColeta = QStringLiteral("07:45:00");
        e.DataLaudo.clear();
        e.HoraLaudo.clear();
        e.Laudo.clear();
        e.MedLaudo.clear();
        e.CRMLaudo.clear();
        const char* const intervals[12] = {"0.100s", "0.172s", "0.096s", "0.392s", "0.405s", "0.857s",
                                           "70",     "+ 75°",  "+ 30°",  "+ 10°",  "+ 10°",  "+ 10°"};
        measuredTable(e, 1.1f, intervals);
        LeadSamples samples;
        record(samples, 15, 800);
        made.push_back({"same-patient-2", buildExamFile(e, measuredPoints(15), samples)});
    }
    {
        ExamData e = adultComplete();
        e.Exame = QStringLiteral("202600106");
        e.CPF = QStringLiteral("111.444.777-35");
        e.Nascimento = QStringLiteral("02/07/1985");
        e.Idade = QStringLiteral("40");
        e.Endereco = QStringLiteral("Rua Tiradentes, 45 - Ouro Preto");
        e.Laudo = QStringLiteral("ECG normal.");
        LeadSamples samples;
        record(samples, 16, 800);
        made.push_back({"homonym", buildExamFile(e, PointTable{}, samples)});
    }
    return made;
}

TEST(DigestInputs, DISABLED_Write)
{
    const QString folder =
        qEnvironmentVariable("QUORVEX_DIGEST_INPUTS", QStringLiteral(QUORVEX_TEST_DATA_DIR "/digest/exams"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const Made& m : makeExams()) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(m.name) + QStringLiteral(".crv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << m.name;
        ASSERT_EQ(f.write(m.bytes), m.bytes.size()) << m.name;
    }
}

} // namespace
} // namespace quorvex
