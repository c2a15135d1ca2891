#include "app/settings/appsettings.h"
#include "capture/leadsamples.h"
#include "commands.h"
#include "measurement/measurementset.h"
#include "platform/databasesettings.h"
#include "platform/messagesink.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

#include <QCoreApplication>
#include <QSettings>

namespace quorvex::cli {

namespace {

// Messages go to standard error, after the name of the file being handled; the re-save question
// is answered as the command line says.
class ConsoleMessageSink : public MessageSink
{
public:
    explicit ConsoleMessageSink(bool answer) : m_answer(answer) {}
    void show(const QString& text) override
    {
        shown.append(text);
        printError(prefix + text);
    }
    bool confirm(const QString& title, const QString& question) override
    {
        printError(prefix + title + QStringLiteral(": ") + question +
                   (m_answer ? QStringLiteral(" [sim]") : QStringLiteral(" [não]")));
        return m_answer;
    }

    QString prefix;
    QStringList shown;

private:
    bool m_answer;
};

} // namespace

std::unique_ptr<DataModule> openDatabase(const QString& databaseFile, bool mustExist)
{
    DatabaseSettings settings;
    if (!databaseFile.isEmpty()) {
        settings = DatabaseSettings::sqliteFile(databaseFile,
                                                mustExist ? DatabaseSettings::OpenMode::MustExist
                                                          : DatabaseSettings::OpenMode::CreateIfMissing);
    } else {
        // The program's settings file, found as the program finds it (both live in one folder).
        const QSettings file(
            SettingsFile::pathFor(QCoreApplication::applicationDirPath(), QStringLiteral("quorvex")),
            QSettings::IniFormat);
        settings = DatabaseSettings::fromSettings(file);
        if (mustExist)
            settings.openMode = DatabaseSettings::OpenMode::MustExist;
    }
    QString message;
    auto module = DataModule::open(settings, &message);
    if (!module)
        printError(message);
    return module;
}

// Files exam files into the database as "Importar dados" does.
int importCommand(const QStringList& args)
{
    bool answer = false;
    QString database;
    QStringList files;
    bool bad = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--yes"))
            answer = true;
        else if (a == QLatin1String("--no"))
            answer = false;
        else if (a == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else if (a.startsWith(QLatin1String("--")))
            bad = true;
        else
            files.append(a);
    }
    if (bad || files.isEmpty()) {
        printError(QStringLiteral("usage: quorvex-cli import [--yes|--no] [--database FILE] FILE.crv..."));
        return 2;
    }
    auto module = openDatabase(database, false);
    if (!module)
        return 1;

    ExamData exam;
    MeasurementSet measurement;
    LeadSamples samples;
    ExamWindowTexts texts;
    ConsoleMessageSink messages(answer);
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    int status = 0;
    for (const QString& path : files) {
        messages.prefix = path + QStringLiteral(": ");
        messages.shown.clear();
        exam = ExamData();
        measurement = MeasurementSet();
        texts = ExamWindowTexts();
        samples.resetForNewExam();
        const ExamFileReadResult read = readExamFile(path, exam, measurement.points, samples);
        if (!read.ok) {
            printError(messages.prefix +
                       (read.message.isEmpty() ? QStringLiteral("not a readable exam file") : read.message));
            status = 1;
            continue;
        }
        // The windows show what the file holds; the save takes it from there.
        store.showExamData();
        for (int i = 0; i < kIntervalCount; ++i)
            measurement.intervals[std::size_t(i)] = exam.TabelaValores[5][std::size_t(i)];
        for (int k = 0; k < kLeadCount; ++k)
            measurement.st[std::size_t(k)] = exam.TabelaValores[4][std::size_t(k)];
        exam.SaveAborted = false;
        store.importExam();
        // A declined re-save or an exam already reported is not stored, and is no failure.
        bool failed = false;
        for (const QString& m : messages.shown) {
            if (m.startsWith(QStringLiteral("Erro Banco de dados")) ||
                m == QStringLiteral("Exame não tem eletrocardiograma"))
                failed = true;
        }
        const bool stored = !exam.SaveAborted && !messages.shown.contains(QStringLiteral("Já foi Laudado"));
        if (failed)
            status = 1;
        printOut(
            (path + (stored ? QStringLiteral(": stored\n") : QStringLiteral(": not stored\n"))).toUtf8());
    }
    return status;
}

} // namespace quorvex::cli
