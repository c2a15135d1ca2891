#include "platform/safefilewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvex {

namespace {

struct SystemReason
{
    int error;
    const char* text;
};

// The reasons a user of the clinic meets when a file is written, in the program's language.
const SystemReason kSystemReasons[] = {
    {ENOSPC, "não há espaço livre no disco"},
    {EDQUOT, "a cota de disco do usuário se esgotou"},
    {EFBIG, "o arquivo passa do tamanho máximo permitido"},
    {EACCES, "permissão negada"},
    {EPERM, "operação não permitida"},
    {EROFS, "o disco é somente para leitura"},
    {ENOENT, "a pasta não existe"},
    {ENOTDIR, "o caminho não é uma pasta"},
    {EISDIR, "já existe uma pasta com esse nome"},
    {ENAMETOOLONG, "o nome do arquivo é longo demais"},
    {EIO, "erro de leitura ou gravação no disco"},
};

Result<FileWriteFailure> failed(FileWriteFailure reason, int error)
{
    return {reason, systemReasonText(error)};
}

// A name for the new file in the folder, unlikely to be taken and hidden from listings.
QByteArray temporaryName(const QByteArray& folder)
{
    const quint64 a = QRandomGenerator::system()->generate64();
    return folder + "/.quorvex-" + QByteArray::number(a, 36) + ".tmp";
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A short write (the disk filled up, the size limit reached) is followed by one more,
        // which gives the reason.
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

} // namespace

QString systemReasonText(int error)
{
    const QString system = qt_error_string(error);
    for (const SystemReason& r : kSystemReasons)
        if (r.error == error)
            return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(r.text), system);
    return system;
}

Result<FileWriteFailure> writeFileSafely(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        return failed(FileWriteFailure::CannotCreate, EISDIR);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const mode_t mode = access == FileAccess::OwnerOnly ? 0600 : 0666;

    // O_EXCL with O_NOFOLLOW: the new file is ours alone, whatever stood at a name an intruder
    // guessed.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryName(folder);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && (errno != EEXIST || attempt >= 16))
            return failed(FileWriteFailure::CannotCreate, errno);
    }
    const auto discard = [&](FileWriteFailure reason, int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return failed(reason, error);
    };
    // Written and on the disk before it takes the final name: the old file is replaced only by a
    // whole new one.
    if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0)
        return discard(FileWriteFailure::CannotWrite, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return discard(FileWriteFailure::CannotWrite, errno);
    // rename() replaces the name itself: a symbolic link there is replaced, never followed.
    if (::rename(temporary.constData(), target.constData()) != 0)
        return discard(FileWriteFailure::CannotReplace, errno);
    return {};
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace quorvex
