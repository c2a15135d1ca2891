#include "platform/safefilewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace quorvex {
namespace {

// The reasons the clinic meets are told in Portuguese, with the system's own words after them for
// whoever supports the clinic; any other reason in the system's words.
TEST(SystemReasonText, SaysTheCommonReasonsInPortugueseWithTheSystemsWords)
{
    const struct
    {
        int error;
        const char* text;
    } cases[] = {
        {ENOSPC, "não há espaço livre no disco (No space left on device)"},
        {EFBIG, "o arquivo passa do tamanho máximo permitido (File too large)"},
        {EDQUOT, "a cota de disco do usuário se esgotou (Disk quota exceeded)"},
        {EACCES, "permissão negada (Permission denied)"},
        {EPERM, "operação não permitida (Operation not permitted)"},
        {EROFS, "o disco é somente para leitura (Read-only file system)"},
        {ENOENT, "a pasta não existe (No such file or directory)"},
        {EISDIR, "já existe uma pasta com esse nome (Is a directory)"},
        {EXDEV, "Invalid cross-device link"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemReasonText(c.error), QString::fromUtf8(c.text)) << c.error;
}

mode_t modeOf(const QString& path)
{
    struct stat st
    {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// Patient data is the user's alone; what is no patient data (the logo) is created as any new file.
TEST(WriteFileSafely, CreatesTheFileForTheOwnerOrAsAnyNewFile)
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(0022);
    const QString patient = dir.filePath(QStringLiteral("exame.crv"));
    const QString shared = dir.filePath(QStringLiteral("logo.jpg"));
    const Result<FileWriteFailure> a = writeFileSafely(patient, "exam", FileAccess::OwnerOnly);
    const Result<FileWriteFailure> b = writeFileSafely(shared, "logo", FileAccess::Shared);
    ::umask(previous);
    ASSERT_TRUE(a) << a.detail().toStdString();
    ASSERT_TRUE(b) << b.detail().toStdString();
    EXPECT_EQ(modeOf(patient), mode_t(0600));
    EXPECT_EQ(modeOf(shared), mode_t(0644));
}

// A failure leaves neither the new file nor the earlier one touched, and says which step failed.
TEST(WriteFileSafely, AFailureLeavesNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    const Result<FileWriteFailure> ontoFolder = writeFileSafely(dir.filePath(QStringLiteral("pasta")), "x");
    EXPECT_EQ(ontoFolder.reason(), FileWriteFailure::CannotReplace);
    EXPECT_EQ(ontoFolder.detail(), systemReasonText(EISDIR));
    const Result<FileWriteFailure> noFolder = writeFileSafely(dir.filePath(QStringLiteral("nenhuma/x")), "x");
    EXPECT_EQ(noFolder.reason(), FileWriteFailure::CannotCreate);
    EXPECT_EQ(noFolder.detail(), systemReasonText(ENOENT));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("pasta")});
}

} // namespace
} // namespace quorvex
