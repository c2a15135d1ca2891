#include "commandline.h"
#include "commands.h"
#include "storage/examchecksum.h"

#include <QFile>

namespace quorvex::cli {

// Prints the exam-file checksum (seed -1) of a whole file's bytes, in decimal.
int checksumCommand(CommandLine& line)
{
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("The file, of any size."));
    if (!line.parse(1, 1))
        return line.exitStatus();
    const QString path = line.arguments().front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return 1;
    }
    std::int32_t h = -1;
    // The register carries over from block to block, so a file of any size is read in pieces.
    char block[64 * 1024];
    qint64 n;
    while ((n = file.read(block, sizeof block)) > 0)
        h = examChecksum(h, reinterpret_cast<const std::uint8_t*>(block), std::uint32_t(n));
    if (n < 0) {
        printError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return 1;
    }
    printOut(QByteArray::number(h) + '\n');
    return 0;
}

} // namespace quorvex::cli
