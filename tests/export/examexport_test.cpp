#include "export/examexport.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

struct PathCase
{
    const char* chosen;
    ExportFormat format;
    const char* written;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.chosen << " as " << exportFormatInfo(c.format).key;
}

class ExportPath : public ::testing::TestWithParam<PathCase>
{};

// The file ends as the chosen format does, whatever name the user left in the dialog.
TEST_P(ExportPath, EndsAsTheChosenFormat)
{
    EXPECT_EQ(exportPath(QString::fromUtf8(GetParam().chosen), GetParam().format),
              QString::fromUtf8(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(Names, ExportPath,
                         ::testing::Values(PathCase{"/a/exame.dcm", ExportFormat::Dicom, "/a/exame.dcm"},
                                           PathCase{"/a/exame.dcm", ExportFormat::Edf, "/a/exame.edf"},
                                           PathCase{"/a/exame", ExportFormat::Aecg, "/a/exame.xml"},
                                           PathCase{"/a/exame.SCP", ExportFormat::ScpEcg, "/a/exame.SCP"},
                                           PathCase{"/a.b/exame.v2", ExportFormat::ScpEcg,
                                                    "/a.b/exame.v2.scp"}));

TEST(ExportFileName, IsTheReportsRuleWithTheFormatsEnding)
{
    EXPECT_EQ(exportFileName(QStringLiteral("202500042"), QStringLiteral("Maria Souza"), ExportFormat::Edf),
              QStringLiteral("202500042Maria Souza.edf"));
    EXPECT_EQ(exportFileName(QStringLiteral("202500043"), QStringLiteral("../Ana/Lima"), ExportFormat::Dicom),
              QStringLiteral("202500043__Ana_Lima.dcm"));
    EXPECT_EQ(exportFileName(QString(), QString(), ExportFormat::Aecg), QStringLiteral("sem nome.xml"));
    const std::vector<FileType> types = exportFileTypes();
    ASSERT_EQ(types.size(), kExportFormats.size());
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i].suffix, QString::fromLatin1(exportFormatInfo(kExportFormats[i]).suffix));
}

} // namespace
} // namespace quorvex
