/*
 * Tests the fixed list of report phrases and the two ways a report is built from ticked phrases.
 * `afterTicking` appends a phrase and a CRLF to whatever text is already there. `rebuilt` makes
 * the text from scratch from the tick flags, in list order, dropping anything typed.
 */
#include "storage/reportphrases.h"

#include <QSet>

#include <gtest/gtest.h>

#include <array>

namespace quorvex {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

TEST(ReportPhrases, TheChecklistHoldsEveryPhraseExactlyInItsOrder)
{
    const QStringList& phrases = ReportPhrases::all();
    ASSERT_EQ(phrases.size(), ReportPhrases::kCount);
    // The set is as large as the list only if no phrase occurs twice.
    EXPECT_EQ(QSet<QString>(phrases.begin(), phrases.end()).size(), phrases.size());
    // Places and exact texts, the blanks at the end and the double blank included.
    const struct
    {
        int number; // 1-based, as the checklist counts
        const char* text;
    } cases[] = {
        {1, "Aberrância ventricular"},
        {3, "Alteração da repolarização ventricular em parede anterior localizada."},
        {15, "Amputação de sinal "},
        {76, "Desvio SAQRS para a direita"},
        {95, "Extrassistolia  supraventricular isolada"},
        {101, "Falha de captação de potencial "},
        {137, "isquemia subepicárdica em parede ínferolateral"},
        {150, "Nome incompleto "},
        {152, "O padrão do segmento ST pode ser compatível com síndrome coronariana aguda em evolução."},
        {158, "Peso e altura incompatíveis "},
        {160, "Pré-excitação ventricular intermitente "},
        {168, "R alto em V1 e V2 ( pode resultar de bloqueio divisional ânteromedial esquerdo)"},
        {183, "Ritmo sinusal"},
        {229, "Teste"},
        {248, "Zona inativa septal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(phrases[c.number - 1], QString::fromUtf8(c.text)) << c.number;
    int endingInBlank = 0;
    int doubleBlank = 0;
    for (const QString& p : phrases) {
        endingInBlank += p.endsWith(QLatin1Char(' ')) ? 1 : 0;
        doubleBlank += p.contains(QLatin1String("  ")) ? 1 : 0;
    }
    // Five trailing blanks and one double blank (phrase 95) must survive, so no trimming or
    // collapsing may touch the list.
    EXPECT_EQ(endingInBlank, 5);
    EXPECT_EQ(doubleBlank, 1);
}

TEST(ReportPhrases, TickingAppendsAndUntickingRebuildsInListOrderDroppingTypedText)
{
    const QStringList& phrases = ReportPhrases::all();
    ASSERT_EQ(phrases.size(), ReportPhrases::kCount);
    std::array<bool, ReportPhrases::kCount> ticked{};
    QString report = QStringLiteral("Texto digitado. ");
    // Ticked out of list order: 183, then 49, then 15.
    for (const int i : {182, 48, 14}) {
        ticked[std::size_t(i)] = true;
        report = ReportPhrases::afterTicking(report, phrases[i]);
    }
    // Each tick appends its phrase and a CRLF after the typed text, in tick order and not list
    // order.
    EXPECT_EQ(report, QStringLiteral("Texto digitado. ") + phrases[182] + kCrLf + phrases[48] + kCrLf +
                          phrases[14] + kCrLf);
    // The second one unticked: the others in list order, the typed text gone.
    ticked[48] = false;
    // With index 48 cleared, phrases 15 and 183 come back in list order, each ending in CRLF, and
    // the typed text is gone.
    EXPECT_EQ(ReportPhrases::rebuilt(ticked), phrases[14] + kCrLf + phrases[182] + kCrLf);
    ticked = {};
    // With nothing ticked the result equals an empty QString.
    EXPECT_EQ(ReportPhrases::rebuilt(ticked), QString());
}

} // namespace
} // namespace quorvex
