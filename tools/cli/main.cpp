#include "commandline.h"
#include "commands.h"
#include "platform/safefilewrite.h"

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

void addTildeOption(CommandLine& line)
{
    line.addFlag(QLatin1String(kTildeOption),
                 QStringLiteral("The device's frames start with \"~\" (escaped bytes) instead of \":\"."));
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

using quorvex::cli::CommandLine;

struct Command
{
    const char* name;
    const char* usage;
    const char* description;
    int (*run)(CommandLine&);
};

const Command kCommands[] = {
    {"checksum", "checksum FILE", "Prints the exam-file checksum (seed -1) of the file's bytes, in decimal.",
     quorvex::cli::checksumCommand},
    {"crv-info", "crv-info FILE.crv",
     "Checks both checksums of an exam file and prints the exam it carries as JSON; exit status 0\n"
     "when the file is valid.",
     quorvex::cli::crvInfoCommand},
    {"decode", "decode [--tilde] FILE",
     "Decodes a raw device byte stream as acquisition does and prints the recording as CSV.",
     quorvex::cli::decodeCommand},
    {"measure", "measure [--tilde] FILE.crv",
     "Replays the measurement of an exam file with its stored points and prints the results as JSON.",
     quorvex::cli::measureCommand},
    {"delineate", "delineate [--tilde] [--marks [--st-lead LEAD]] FILE.crv",
     "Finds the beats of an exam file's recording and prints where their waves lie, as CSV in the\n"
     "simulated device's truth format (beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r: samples from the\n"
     "recording's first, empty where a beat has no such wave), one row per complete beat. With\n"
     "--marks it prints the thirteen points the automatic measurement places and what \"measure\"\n"
     "gives for them, as JSON.",
     quorvex::cli::delineateCommand},
    {"import", "import [--yes|--no] [--create] [--database FILE] FILE.crv...",
     "Files exam files into the database as \"Importar dados\" does, printing FILE: stored or\n"
     "FILE: not stored for each. A declined re-save and an exam already reported are no failure;\n"
     "anything else that keeps an exam from being stored is told and makes the exit status 1.",
     quorvex::cli::importCommand},
    {"export", "export [--database FILE] --patient NAME EXAM-NUMBER OUT.crv",
     "Writes a stored exam of the patient as an exam file readable by the user alone; when it\n"
     "cannot be written, an earlier file of that name stays as it was.",
     quorvex::cli::exportCommand},
    {"convert",
     "convert --to dicom|scp|aecg|edf [--tilde] (FILE.crv | [--database FILE] --patient NAME EXAM-NUMBER) "
     "OUT",
     "Writes an exam file, or a stored exam of the patient, in a standard format: DICOM 12-lead ECG,\n"
     "SCP-ECG, HL7 aECG or EDF+. A damaged exam file is refused with the reader's message and nothing\n"
     "is written; an earlier file of that name stays as it was when the new one cannot be written.",
     quorvex::cli::convertCommand},
    {"hash-password", "hash-password   (the password on standard input)",
     "Prints the salted hash of the password on standard input (its first line; not shown on a\n"
     "terminal): the value for a password setting (Manutencao, PrimeiroAcesso, Engenharia) in the\n"
     "administrator's settings file.",
     quorvex::cli::hashPasswordCommand},
    {"echo", "echo [--settings FILE]",
     "Asks the PACS of the settings file ([PACS] Host, Port, AETitle, LocalAETitle, TimeoutSeconds)\n"
     "whether it answers (DICOM C-ECHO).",
     quorvex::cli::echoCommand},
    {"worklist", "worklist [--date YYYY-MM-DD] [--json] [--settings FILE]",
     "Lists the ECG procedures the hospital's worklist server ([Worklist] Host, Port, AETitle) has\n"
     "scheduled for this station ([PACS] LocalAETitle) on the day (default: today), one per line with\n"
     "tab-separated values, or as JSON. Values the server sent that cannot be used are named on\n"
     "standard error.",
     quorvex::cli::worklistCommand},
#ifdef QUORVEX_CLI_REPORT
    {"report",
     "report [--landscape] [--amplitudes] [--no-grid] [--tilde] [--position N] FILE.crv (OUT.pdf | --into "
     "DIR)",
     "Writes the report page of an exam file as a PDF file, as the program prints it: the patient,\n"
     "physicians, report text and measured values as the file holds them. With --into the file is\n"
     "named by the program's rule inside DIR and its path is printed.",
     quorvex::cli::reportCommand},
#endif
};

QString commandList()
{
    QString text = QStringLiteral("usage: quorvex-cli COMMAND ...\ncommands:");
    for (const Command& c : kCommands)
        text += QStringLiteral("\n  quorvex-cli ") + QString::fromLatin1(c.usage);
    return text + QStringLiteral("\n\"quorvex-cli COMMAND --help\" describes a command and its options.");
}

} // namespace

int main(int argc, char* argv[])
{
    // A file that passes the size limit is told like a full disk, not a silent end of the command.
    quorvex::ignoreFileSizeSignal();
#ifdef QUORVEX_CLI_REPORT
    const std::unique_ptr<QCoreApplication> app = argc > 1 && std::strcmp(argv[1], "report") == 0
                                                      ? quorvex::cli::reportApplication(argc, argv)
                                                      : std::make_unique<QCoreApplication>(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString name = args.isEmpty() ? QString() : args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        quorvex::cli::printOut((commandList() + QLatin1Char('\n')).toUtf8());
        return 0;
    }
    for (const Command& c : kCommands) {
        if (name == QLatin1String(c.name)) {
            QString description = QString::fromUtf8(c.description);
            if (c.run == quorvex::cli::echoCommand || c.run == quorvex::cli::worklistCommand)
                description += QLatin1Char('\n') + QString::fromUtf8(quorvex::cli::networkExitStatuses());
            CommandLine line(QString::fromLatin1(c.usage), description, args);
            return c.run(line);
        }
    }
    quorvex::cli::printError(commandList());
    return CommandLine::kUsageError;
}
