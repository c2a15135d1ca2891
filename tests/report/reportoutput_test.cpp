#include "capture/leadsamples.h"
#include "fakes/fakepdfrenderer.h"
#include "platform/qt/qtpdfrenderer.h"
#include "report/reportlayout.h"
#include "report/reportoutput.h"
#include "samplereport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace quorvex {
namespace {

mode_t modeOf(const QString& path)
{
    struct stat st
    {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ReportFileName, ExamNumberAndNameKeptInTheReportsFolder)
{
    const struct
    {
        const char* exam;
        const char* name;
        const char* file;
    } cases[] = {
        {"202500042", "Maria Silva", "202500042Maria Silva.pdf"},
        // A full stop stays: the name is not taken for an extension and cut.
        {"202500042", "Dr. Ana S. Lima", "202500042Dr. Ana S. Lima.pdf"},
        {"202500042", "Ana/Lima", "202500042Ana_Lima.pdf"},
        {"202500042", "../../etc/passwd", "202500042____etc_passwd.pdf"},
        {"", "..", "_.pdf"},
        {"..", "", "_.pdf"},
        {"202500042", "Ana\\Lima\t", "202500042Ana_Lima_.pdf"},
        {"", "", "sem nome.pdf"},
        {"", "   ", "sem nome.pdf"},
    };
    const QString folder = QStringLiteral("/home/clinica/Documentos/Quorvex");
    for (const auto& c : cases) {
        const QString exam = QString::fromUtf8(c.exam);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(reportFileName(exam, name), QString::fromUtf8(c.file)) << c.exam << "|" << c.name;
        const QString path = reportFilePath(folder, exam, name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
        EXPECT_EQ(QDir::cleanPath(path), path);
    }
}

TEST(ReportPageSetup, OrientationAndMarginsOfEachVariant)
{
    for (const bool landscape : {true, false}) {
        for (const bool amplitudes : {true, false}) {
            ReportRequest request;
            request.options = ReportOptions{landscape, amplitudes, true};
            request.texts.examNumber = QStringLiteral("202500042");
            const PageSetup page = reportPageSetup(request);
            EXPECT_EQ(page.landscape, landscape);
            EXPECT_EQ(page.margins, landscape ? QMarginsF(10, 5, 5, 5) : QMarginsF(5, 10, 5, 5));
            EXPECT_EQ(page.title, QStringLiteral("Exame: 202500042"));
        }
    }
}

class ReportFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        request = testing::sampleReportRequest(samples, ReportOptions{});
    }

    QTemporaryDir dir;
    LeadSamples samples;
    ReportRequest request;
    QtPdfRenderer renderer;
};

// The reports folder is made when missing, with the folders above it, for the user alone; the
// report is the user's alone too.
TEST_F(ReportFile, WrittenIntoAFolderMadeForTheUserAlone)
{
    const QString folder = dir.filePath(QStringLiteral("Documentos/Quorvex"));
    const QString path = reportFilePath(folder, request.texts.examNumber, request.texts.patientName);
    const mode_t previous = ::umask(0022);
    const auto written = writeReportPdf(renderer, request, path);
    ::umask(previous);
    ASSERT_TRUE(written) << reportFailureText(written, path).toStdString();
    EXPECT_TRUE(contentsOf(path).startsWith("%PDF-1.4"));
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("Documentos"))), mode_t(0700));
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList{QStringLiteral("202500042Maria Aparecida dos Santos.pdf")});
}

// Printing again writes the report again, in place of the earlier one.
TEST_F(ReportFile, PrintingAgainReplacesTheReport)
{
    const QString path = dir.filePath(QStringLiteral("laudo.pdf"));
    ASSERT_TRUE(writeReportPdf(renderer, request, path));
    const QByteArray first = contentsOf(path);
    request.options.landscape = true;
    ASSERT_TRUE(writeReportPdf(renderer, request, path));
    const QByteArray second = contentsOf(path);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.startsWith("%PDF-1.4"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("laudo.pdf")});
}

// A write that fails half-way (here the file-size limit, as a full disk would) leaves the earlier
// report whole, and says why.
TEST_F(ReportFile, AFailedWriteLeavesTheEarlierReportWhole)
{
    const QString path = dir.filePath(QStringLiteral("laudo.pdf"));
    ASSERT_TRUE(writeReportPdf(renderer, request, path));
    const QByteArray earlier = contentsOf(path);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit previous = limit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    request.options.landscape = true;
    const auto written = writeReportPdf(renderer, request, path);
    ::setrlimit(RLIMIT_FSIZE, &previous);

    ASSERT_FALSE(written);
    EXPECT_EQ(written.reason(), ReportFailure::CannotWrite);
    EXPECT_FALSE(written.detail().isEmpty());
    EXPECT_EQ(contentsOf(path), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("laudo.pdf")});
    const QString text = reportFailureText(written, path);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Não foi possível gravar o laudo "))) << text.toStdString();
    EXPECT_TRUE(text.contains(path));
    EXPECT_TRUE(text.contains(written.detail()));
    // The reason in the program's language, and the system's own words for whoever supports it.
    EXPECT_TRUE(text.contains(QStringLiteral("o arquivo passa do tamanho máximo permitido (File too large)")))
        << text.toStdString();
}

TEST_F(ReportFile, AFolderThatCannotBeMadeOrAFolderInTheFilesPlaceIsReported)
{
    // A file where the reports folder should be.
    QFile blocker(dir.filePath(QStringLiteral("Quorvex")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString inBlocked = dir.filePath(QStringLiteral("Quorvex/sub/laudo.pdf"));
    const auto noFolder = writeReportPdf(renderer, request, inBlocked);
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.reason(), ReportFailure::FolderUnavailable);
    EXPECT_FALSE(noFolder.detail().isEmpty());
    EXPECT_TRUE(
        reportFailureText(noFolder, inBlocked).startsWith(QStringLiteral("Não foi possível criar a pasta")));

    // A folder where the report should be.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("laudo.pdf")));
    const auto onFolder = writeReportPdf(renderer, request, dir.filePath(QStringLiteral("laudo.pdf")));
    ASSERT_FALSE(onFolder);
    EXPECT_EQ(onFolder.reason(), ReportFailure::CannotWrite);
    EXPECT_FALSE(onFolder.detail().isEmpty());
}

TEST_F(ReportFile, APageTheWriterRefusesWritesNothing)
{
    FakePdfRenderer refusing;
    refusing.failure = PdfFailure::CannotStart;
    const QString path = dir.filePath(QStringLiteral("novo/laudo.pdf"));
    const auto written = writeReportPdf(refusing, request, path);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.reason(), ReportFailure::CannotRender);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("novo"))));
    EXPECT_TRUE(reportFailureText(written, path).startsWith(QStringLiteral("Não foi possível gerar o PDF")));
}

// The print picture and the PDF page are one composition: the picture, inside the margins, is the
// page the PDF renderer is given to draw, pixel for pixel.
TEST_F(ReportFile, ThePrintPictureIsThePagesComposition)
{
    for (const bool landscape : {true, false}) {
        request.options = ReportOptions{landscape, true, true};
        FakePdfRenderer fake;
        fake.pixelsPerMillimetre = 3;
        ASSERT_TRUE(writeReportPdf(fake, request, dir.filePath(QStringLiteral("fake.pdf"))));
        ASSERT_EQ(fake.pages.size(), 1u);
        EXPECT_EQ(fake.pages[0].landscape, landscape);
        const QImage picture = renderReportPicture(request, 3);
        EXPECT_EQ(picture.size(), landscape ? QSize(891, 630) : QSize(630, 891));
        const QMarginsF m = fake.pages[0].margins;
        const QImage inside =
            picture.copy(QRect(QPoint(int(m.left() * 3), int(m.top() * 3)), fake.picture.size()));
        EXPECT_EQ(inside, fake.picture);
    }
}

} // namespace
} // namespace quorvex
