#include "commands.h"

#include <QCoreApplication>

#include <cstring>

namespace quorvex::cli {

void printError(const QString& message)
{
    const QByteArray utf8 = message.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

bool parseVariantAndFile(const QStringList& args, const char* usage, bool& tilde, QString& path)
{
    tilde = false;
    path.clear();
    bool extra = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--tilde"))
            tilde = true;
        else if (path.isEmpty())
            path = a;
        else
            extra = true;
    }
    if (path.isEmpty() || extra) {
        printError(QStringLiteral("usage: quorvex-cli ") + QString::fromLatin1(usage));
        return false;
    }
    return true;
}

QString examFileFailure(const QString& path, const Result<StorageFailure>& failed)
{
    if (failed.reason() == StorageFailure::ExamFileUnreadable)
        return QStringLiteral("cannot open %1: %2").arg(path, failed.detail());
    return storageMessage(failed);
}

void printOut(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace quorvex::cli

namespace {

struct Command
{
    const char* name;
    const char* usage;
    int (*run)(const QStringList&);
};

const Command kCommands[] = {
    {"checksum", "checksum FILE", quorvex::cli::checksumCommand},
    {"crv-info", "crv-info FILE.crv", quorvex::cli::crvInfoCommand},
    {"decode", "decode [--tilde] FILE", quorvex::cli::decodeCommand},
    {"measure", "measure [--tilde] FILE.crv", quorvex::cli::measureCommand},
    {"import", "import [--yes|--no] [--create] [--database FILE] FILE.crv...", quorvex::cli::importCommand},
    {"export", "export [--database FILE] --patient NAME EXAM-NUMBER OUT.crv", quorvex::cli::exportCommand},
    {"hash-password", "hash-password   (the password on standard input)", quorvex::cli::hashPasswordCommand},
};

int usage()
{
    QString text = QStringLiteral("usage: quorvex-cli COMMAND ...\ncommands:");
    for (const Command& c : kCommands)
        text += QStringLiteral("\n  quorvex-cli ") + QString::fromLatin1(c.usage);
    quorvex::cli::printError(text);
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const Command& c : kCommands) {
        if (name == QLatin1String(c.name))
            return c.run(args);
    }
    return usage();
}
