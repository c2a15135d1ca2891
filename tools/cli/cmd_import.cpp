/*
 * Files exam files into the database one after another through an ExamStore, as the program's
 * import does, and also holds the database option and opening code that the other commands use.
 * For each file, every object the store was built with is reset, then filled from the file, and
 * then handed to importExam. Store messages and the re-save question go through
 * ConsoleMessageSink, which prefixes them with the file's name. A failure on one file sets status
 * 1 but does not stop the rest.
 */
#include "app/settings/appsettings.h"
#include "capture/leadsamples.h"
#include "commandline.h"
#include "commands.h"
#include "measurement/measurementset.h"
#include "platform/databasesettings.h"
#include "platform/messagesink.h"
#include "platform/qt/sqldatabase.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace quorvex::cli {

namespace {

// Messages go to standard error, after the name of the file being handled; the re-save question
// is answered as the command line says.
class ConsoleMessageSink : public MessageSink
{
public:
    // The answer is fixed when the sink is built and is given to every question.
    explicit ConsoleMessageSink(bool answer) : m_answer(answer) {}
    void show(const QString& text) override { printError(prefix + text); }
    // While the import waits its turn on a busy database.
    void notice(const QString& text) override
    {
        if (!text.isEmpty())
            printError(prefix + text);
    }
    // The question is printed together with the chosen answer, and standard input is never read.
    bool confirm(const QString& title, const QString& question) override
    {
        printError(prefix + title + QStringLiteral(": ") + question +
                   (m_answer ? QStringLiteral(" [sim]") : QStringLiteral(" [não]")));
        return m_answer;
    }

    // Public, so the import loop can set it to the current file's name before each file.
    QString prefix;

private:
    bool m_answer;
};

} // namespace

void addDatabaseOption(CommandLine& line)
{
    line.addValue(
        QLatin1String(kDatabaseOption), QStringLiteral("FILE"),
        QStringLiteral("The SQLite database file; without it, the database of the program's settings "
                       "file."));
}

std::unique_ptr<DataModule> openDatabase(const QString& databaseFile, bool create)
{
    // create chooses whether a missing database file may be made, and it applies to both sources
    // of settings.
    const auto mode =
        create ? DatabaseSettings::OpenMode::CreateIfMissing : DatabaseSettings::OpenMode::MustExist;
    DatabaseSettings settings;
    if (!databaseFile.isEmpty()) {
        settings = DatabaseSettings::sqliteFile(databaseFile, mode);
    } else {
        // The program's settings file, found as the program finds it (both live in one folder).
        const QSettings file(
            SettingsFile::pathFor(QCoreApplication::applicationDirPath(), QStringLiteral("quorvex")),
            QSettings::IniFormat);
        settings = DatabaseSettings::fromSettings(file);
        // Only the program creates its default database, on its first start.
        settings.openMode = mode;
    }
    QString why;
    std::unique_ptr<Database> connection = SqlDatabase::connect(settings, &why);
    if (!connection) {
        printError(why);
        // The hint about --create is printed only when opening an existing database failed and the
        // named file really is missing.
        if (!create && !settings.file.isEmpty() && !QFileInfo::exists(settings.file))
            printError(QStringLiteral("no database there; quorvex-cli import --create makes a new one"));
        return nullptr;
    }
    ResultOf<std::unique_ptr<DataModule>, StorageFailure> opened = DataModule::open(std::move(connection));
    if (!opened) {
        printError(storageMessage(opened));
        return nullptr;
    }
    std::unique_ptr<DataModule> module = std::move(opened.value());
    // A notice from opening the database is printed but does not stop the command.
    if (!module->notice().isEmpty())
        printError(module->notice());
    return module;
}

// Files exam files into the database as "Importar dados" does.
int importCommand(CommandLine& line)
{
    line.addFlag(QStringLiteral("yes"),
                 QStringLiteral("Answers yes when asked whether to store an exam again."));
    line.addFlag(QStringLiteral("no"), QStringLiteral("Answers no when asked whether to store an exam again "
                                                      "(the default; the last of --yes and --no counts)."));
    line.addFlag(QStringLiteral("create"),
                 QStringLiteral("Makes the database when its file does not exist."));
    addDatabaseOption(line);
    line.addArgument(QStringLiteral("FILE.crv"), QStringLiteral("The exam files."),
                     QStringLiteral("FILE.crv..."));
    // At least one file is required, with no upper limit.
    if (!line.parse(1, CommandLine::kAny))
        return line.exitStatus();
    bool answer = false;
    // The option names are walked in order, so each --yes or --no replaces the answer before it,
    // and with neither the answer stays no.
    for (const QString& option : line.optionNames()) {
        if (option == QLatin1String("yes") || option == QLatin1String("no"))
            answer = option == QLatin1String("yes");
    }
    const QStringList files = line.arguments();
    auto module =
        openDatabase(line.value(QLatin1String(kDatabaseOption)), line.isSet(QStringLiteral("create")));
    if (!module)
        return 1;

    ExamData exam;
    MeasurementSet measurement;
    LeadSamples samples;
    ExamWindowTexts texts;
    ConsoleMessageSink messages(answer);
    // The loop below resets the same objects the store was built with and does not make new ones.
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    int status = 0;
    for (const QString& path : files) {
        messages.prefix = path + QStringLiteral(": ");
        // Everything is cleared before each file, so nothing from the previous exam reaches this
        // one.
        exam = ExamData();
        measurement = MeasurementSet();
        texts = ExamWindowTexts();
        samples.resetForNewExam();
        std::vector<CutText> cut;
        domain::Recording recording;
        const ResultOf<int, StorageFailure> read =
            readExamFile(path, exam, measurement.points, recording, &cut);
        if (!read) {
            printError(messages.prefix + examFileFailure(path, read.status()));
            status = 1;
            continue;
        }
        // Filed as read: the history holds the recording, the lead arrays are not decoded.
        samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording.bytes.constData()),
                              int(recording.bytes.size()));
        samples.clearSamples();
        if (!cut.empty())
            printError(messages.prefix + cutTextsNotice(cut));
        // The windows show what the file holds; the save takes it from there.
        store.showExamData();
        // The measured values come from the file's value table: row 5 holds the intervals and row
        // 4 holds the ST level of each lead.
        for (int i = 0; i < kIntervalCount; ++i)
            measurement.intervals[std::size_t(i)] = exam.TabelaValores[5][std::size_t(i)];
        for (int k = 0; k < kLeadCount; ++k)
            measurement.st[std::size_t(k)] = exam.TabelaValores[4][std::size_t(k)];
        // Cleared before every filing, so a save that was abandoned earlier does not carry over to
        // the next file.
        exam.SaveAborted = false;
        // A declined re-save or an exam already reported is not stored, and is no failure.
        const FilingResult filed = store.importExam();
        if (!filed) {
            printError(messages.prefix + storageMessage(filed));
            status = 1;
        }
        // Only the ExamFiling::Stored outcome prints "stored". A declined re-save, an exam already
        // reported, or a failure all print "not stored".
        const bool stored = filed && filed.value() == ExamFiling::Stored;
        printOut(
            (path + (stored ? QStringLiteral(": stored\n") : QStringLiteral(": not stored\n"))).toUtf8());
    }
    return status;
}

} // namespace quorvex::cli
