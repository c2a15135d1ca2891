#pragma once

#include "storage/storagefailure.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace quorvex {
class DataModule;
}

namespace quorvex::cli {

class CommandLine;

// Each command adds its options and arguments to its command line, parses it and returns the exit
// status. Results go to standard output, messages to standard error.
int checksumCommand(CommandLine& line);
int crvInfoCommand(CommandLine& line);
int decodeCommand(CommandLine& line);
int measureCommand(CommandLine& line);
int delineateCommand(CommandLine& line);
int importCommand(CommandLine& line);
int exportCommand(CommandLine& line);
int convertCommand(CommandLine& line);
int hashPasswordCommand(CommandLine& line);
int echoCommand(CommandLine& line);
int worklistCommand(CommandLine& line);
// What the exit statuses of echo and worklist mean, for their help.
const char* networkExitStatuses();
#ifdef QUORVEX_CLI_REPORT
int reportCommand(CommandLine& line);
// The application object the report command draws with.
std::unique_ptr<QCoreApplication> reportApplication(int& argc, char** argv);
#endif

// The option --database FILE of the commands that use the database.
inline constexpr const char* kDatabaseOption = "database";
void addDatabaseOption(CommandLine& line);

// The database named by --database (an SQLite file), else by the program's settings file;
// null after printing why when it cannot be used. A missing SQLite file is an error unless
// `create` (--create) asks for a new database. What the user should know about the stored data
// is printed too.
std::unique_ptr<DataModule> openDatabase(const QString& databaseFile, bool create);

// The option --tilde of the commands that decode a recording.
inline constexpr const char* kTildeOption = "tilde";
void addTildeOption(CommandLine& line);

// What the user reads when an exam file is refused: the reader's message, or why the file cannot
// be opened.
QString examFileFailure(const QString& path, const Result<StorageFailure>& failed);

// Writes a text to standard error as UTF-8, followed by a line feed.
void printError(const QString& message);
// Writes bytes to standard output.
void printOut(const QByteArray& bytes);

} // namespace quorvex::cli
