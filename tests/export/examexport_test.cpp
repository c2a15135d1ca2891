/*
 * Tests the export entry points as they are used. exportPath makes a chosen path end in the
 * format's suffix, and exportFileName builds a suggested name from the exam number and the patient
 * name. chooseAndExport asks the file chooser for a path, writes the export there and reports a
 * failure through the message sink. The last test runs chooseAndExport against a file-size limit
 * and against a symbolic link.
 */
#include "export/examexport.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "syntheticexam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex {
namespace {

// The path the user chose, the chosen format and the path that is expected to be written.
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

// Cases: a matching suffix is kept; a suffix of another format is replaced; a missing suffix is
// added. A suffix in capitals is kept. A dot in the directory name and the unknown ".v2" are not
// taken as the suffix, so ".scp" is appended.
INSTANTIATE_TEST_SUITE_P(Names, ExportPath,
                         ::testing::Values(PathCase{"/a/exame.dcm", ExportFormat::Dicom, "/a/exame.dcm"},
                                           PathCase{"/a/exame.dcm", ExportFormat::Edf, "/a/exame.edf"},
                                           PathCase{"/a/exame", ExportFormat::Aecg, "/a/exame.xml"},
                                           PathCase{"/a/exame.SCP", ExportFormat::ScpEcg, "/a/exame.SCP"},
                                           PathCase{"/a.b/exame.v2", ExportFormat::ScpEcg,
                                                    "/a.b/exame.v2.scp"}));

TEST(ExportFileName, IsTheReportsRuleWithTheFormatsEnding)
{
    // The number and the name are joined with no separator between them.
    EXPECT_EQ(exportFileName(QStringLiteral("202500042"), QStringLiteral("Maria Souza"), ExportFormat::Edf),
              QStringLiteral("202500042Maria Souza.edf"));
    // The path characters of the name are replaced, so the suggested file stays in the chosen
    // directory.
    EXPECT_EQ(exportFileName(QStringLiteral("202500043"), QStringLiteral("../Ana/Lima"), ExportFormat::Dicom),
              QStringLiteral("202500043__Ana_Lima.dcm"));
    // With neither a number nor a name, the name falls back to "sem nome".
    EXPECT_EQ(exportFileName(QString(), QString(), ExportFormat::Aecg), QStringLiteral("sem nome.xml"));
    const std::vector<FileType> types = exportFileTypes();
    ASSERT_EQ(types.size(), kExportFormats.size());
    // The file types offered follow the order of kExportFormats, each with that format's suffix.
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(types[i].suffix, QString::fromLatin1(exportFormatInfo(kExportFormats[i]).suffix));
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    // Gives an empty array when the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "Exportar exame" as the user meets it: a write the file-size limit cuts short (as a full disk
// would) is told with its reason in Portuguese and leaves the earlier export whole; a link at the
// chosen name is replaced by the export, never written through.
TEST(ChooseAndExport, TellsWhyAWriteFailedAndNeverWritesThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("exame.dcm"));
    const ExportExam exam = syntheticExam({"full", 1, 2000, false});
    FakeFileChooser chooser;
    FakeMessageSink messages;

    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();
    // With SIGXFSZ ignored, a write that passes the file-size limit fails with an error instead of
    // ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit previous = limit;
    // A limit of 4096 bytes is smaller than the DICOM export of the exam, so the write is cut
    // short.
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    chooser.answer(path);
    const std::optional<QString> failed = chooseAndExport(exam, dir.path(), chooser, messages);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // chooseAndExport gives no path when the export fails.
    EXPECT_FALSE(failed.has_value());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo ")))
        << messages.shown[0].toStdString();
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("o arquivo passa do tamanho máximo permitido")))
        << messages.shown[0].toStdString();
    EXPECT_EQ(bytesOf(path), QByteArray("earlier export"));
    // Hidden files are listed too, so a leftover temporary file of the failed write would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("exame.dcm")});

    // A link planted at the name, to a file elsewhere.
    const QString victim = dir.filePath(QStringLiteral("outro.txt"));
    QFile other(victim);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not an export");
    other.close();
    ASSERT_TRUE(QFile::remove(path));
    // The export's name now points to another file.
    ASSERT_TRUE(QFile::link(victim, path));
    chooser.answer(path);
    // On success, the written path is returned.
    EXPECT_EQ(chooseAndExport(exam, dir.path(), chooser, messages), path);
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    // A DICOM Part 10 file has "DICM" right after its 128-byte preamble.
    EXPECT_EQ(bytesOf(path).mid(128, 4), QByteArray("DICM"));
    // The link's target is left untouched, so the export replaced the link instead of writing
    // through it.
    EXPECT_EQ(bytesOf(victim), QByteArray("not an export"));
}

} // namespace
} // namespace quorvex
