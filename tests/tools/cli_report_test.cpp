/*
 * Runs the command-line program's report command on exam files written to temporary folders and
 * checks the PDF it produces with poppler's tools. Parameterised cases pair option lists with the
 * page width, amplitude table and grid they must yield. The --into test checks the file names
 * chosen inside a folder, including a name that tries to climb out of it. The refusal test expects
 * exit code 1 for a damaged file and 2 for bad arguments, and neither may write anything.
 */
#include "report/pdfpage.h"
#include "report/sampleexam.h"
#include "storage/examfile.h"
#include "storage/storagefailure.h"
#include "support/clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quorvex {
namespace {

using testing::CliRun;
using testing::runCli;

// Stroke colour taken as the ECG grid; a page with no stroke in this colour counts as drawn
// without a grid.
constexpr QRgb kGrid = qRgb(219, 255, 219);

QString text(const QString& pdf)
{
    // pdftotext with "-" as the output writes the page text to standard output, which
    // popplerOutput returns.
    return QString::fromUtf8(testing::popplerOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, so the startsWith checks on it simply
    // fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct OptionsCase
{
    const char* name;
    QStringList options;
    bool landscape;
    bool amplitudes;
    bool grid;
};

// Lets gtest print a parameter by its case name instead of its raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliReport : public ::testing::TestWithParam<OptionsCase>
{};

// The page of an exam file, with the patient, physicians, report and measured values the file holds.
TEST_P(CliReport, WritesThePageOfTheExamFile)
{
    const OptionsCase& c = GetParam();
    QTemporaryDir dir;
    const QString exam = testing::writeFile(dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
    const QString out = dir.filePath(QStringLiteral("laudo.pdf"));
    const CliRun run = runCli(QStringList{QStringLiteral("report")} + c.options + QStringList{exam, out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    const QByteArray pdf = bytesOf(out);
    EXPECT_TRUE(pdf.startsWith("%PDF-1.4"));
    const QSizeF size = testing::pdfPageSize(pdf);
    // Page width in millimetres: 297 for landscape and 210 for portrait (A4), within half a
    // millimetre.
    EXPECT_NEAR(size.width(), c.landscape ? 297 : 210, 0.5);
    const QString page = text(out);
    for (const char* shown :
         {"Exame: 202500042", "Maria Aparecida dos Santos", "Dr. Carlos Eduardo Lima", "Dra. Helena Prado",
          "Ritmo sinusal.", "0.380s", "Losartana 50 mg", "09:41:07", "Ganho : 10mm/mV", "25 mm/s"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown;
    // The amplitude table's header must appear exactly when --amplitudes is given.
    EXPECT_EQ(page.contains(QStringLiteral("Onda R (mm)")), c.amplitudes);
    const auto strokes = testing::pdfStrokes(pdf);
    EXPECT_EQ(std::any_of(strokes.begin(), strokes.end(), [](const auto& s) { return s.colour == kGrid; }),
              c.grid);
}

// The cases list options in differing orders, for example --no-grid before --landscape, so the
// flags are read regardless of position.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliReport,
    ::testing::Values(
        OptionsCase{"PortraitPlain", {}, false, false, true},
        OptionsCase{"LandscapeWithAmplitudes", {"--landscape", "--amplitudes"}, true, true, true},
        OptionsCase{"PortraitWithAmplitudesWithoutGrid", {"--amplitudes", "--no-grid"}, false, true, false},
        OptionsCase{"LandscapeWithoutGrid", {"--no-grid", "--landscape"}, true, false, false}),
    [](const ::testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

// --into names the file by the program's rule inside the folder (made when missing) and prints it;
// a name that would leave the folder stays in it, an exam without number and name still gets a file.
TEST(CliReportInto, NamedByTheProgramsRuleInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("laudos/2025"));
    // Expected names join exam number and patient name; the name with ../ and / still gives a
    // plain file inside the folder, and an empty number and name give "sem nome.pdf".
    const struct
    {
        const char* exam;
        const char* name;
        const char* file;
    } cases[] = {{"202500042", "Maria Aparecida dos Santos", "202500042Maria Aparecida dos Santos.pdf"},
                 {"202500043", "../../Ana/Lima", "202500043____Ana_Lima.pdf"},
                 {"", "", "sem nome.pdf"}};
    for (const auto& c : cases) {
        ExamData data = testing::sampleExamData();
        data.Exame = QString::fromUtf8(c.exam);
        data.Nome = QString::fromUtf8(c.name);
        const QString exam =
            testing::writeFile(dir, QStringLiteral("exame.crv"), testing::sampleExamFile(data));
        const CliRun run = runCli({QStringLiteral("report"), exam, QStringLiteral("--into"), folder});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString expected = QDir(folder).filePath(QString::fromUtf8(c.file));
        EXPECT_EQ(QString::fromUtf8(run.out), expected + QLatin1Char('\n'));
        EXPECT_TRUE(bytesOf(expected).startsWith("%PDF-1.4")) << c.file;
    }
    // Three distinct files show that no case overwrote another.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    // Only the exam file and the laudos folder exist at the top, so the climbing name wrote
    // nothing outside the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("exame.crv"), QStringLiteral("laudos")}));
}

// A damaged exam file is refused with the reader's message, and nothing is written.
TEST(CliReportRefusals, ADamagedFileOrWrongArgumentsWriteNothing)
{
    QTemporaryDir dir;
    QByteArray damaged = testing::sampleExamFile();
    // Altering one byte of the patient name breaks the header checksum, which the reader reports
    // as HeaderChecksum.
    damaged[damaged.indexOf("Maria")] = 'N';
    const QString exam = testing::writeFile(dir, QStringLiteral("danificado.crv"), damaged);
    const QString out = dir.filePath(QStringLiteral("laudo.pdf"));
    const QString folder = dir.filePath(QStringLiteral("laudos"));

    const CliRun toFile = runCli({QStringLiteral("report"), exam, out});
    EXPECT_EQ(toFile.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(toFile.err).contains(storageMessage(StorageFailure::HeaderChecksum)))
        << toFile.err.toStdString();
    // Here --into comes before the exam path; exit code 1 rather than 2 shows the arguments were
    // accepted and reading the file failed.
    const CliRun intoFolder = runCli({QStringLiteral("report"), QStringLiteral("--into"), folder, exam});
    EXPECT_EQ(intoFolder.exitCode, 1);
    EXPECT_TRUE(intoFolder.out.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(folder));

    const QString good = testing::writeFile(dir, QStringLiteral("exame.crv"), testing::sampleExamFile());
    // Each list is a usage error: no arguments, no output, both an output and --into, an unknown
    // option, or an extra path.
    for (const QStringList& args :
         {QStringList{}, QStringList{good}, QStringList{good, out, QStringLiteral("--into"), folder},
          QStringList{QStringLiteral("--retrato"), good, out},
          QStringList{QStringLiteral("--position"), good, out},
          QStringList{good, out, QStringLiteral("extra.pdf")}}) {
        const CliRun run = runCli(QStringList{QStringLiteral("report")} + args);
        EXPECT_EQ(run.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains("usage: quorvex-cli report"));
    }
    // Usage errors must also leave no file or folder behind.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
} // namespace quorvex
