#include "commands.h"

#include <QCoreApplication>

#include <cstring>
#include <memory>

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
#ifdef QUORVEX_CLI_REPORT
    {"report",
     "report [--landscape] [--amplitudes] [--no-grid] [--tilde] [--position N] FILE.crv (OUT.pdf | --into "
     "DIR)",
     quorvex::cli::reportCommand},
#endif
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
#ifdef QUORVEX_CLI_REPORT
    const std::unique_ptr<QCoreApplication> app = argc > 1 && std::strcmp(argv[1], "report") == 0
                                                      ? quorvex::cli::reportApplication(argc, argv)
                                                      : std::make_unique<QCoreApplication>(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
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
