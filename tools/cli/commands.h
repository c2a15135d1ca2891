#pragma once

#include <QStringList>

#include <cstdio>
#include <memory>

class QCoreApplication;

namespace quorvex {
class DataModule;
}

namespace quorvex::cli {

// Each command takes its arguments (without the command's name) and returns the exit status.
// Results go to standard output, messages to standard error.
int checksumCommand(const QStringList& args);
int crvInfoCommand(const QStringList& args);
int decodeCommand(const QStringList& args);
int measureCommand(const QStringList& args);
int importCommand(const QStringList& args);
int exportCommand(const QStringList& args);
int hashPasswordCommand(const QStringList& args);
#ifdef QUORVEX_CLI_REPORT
int reportCommand(const QStringList& args);
// The application object the report command draws with.
std::unique_ptr<QCoreApplication> reportApplication(int& argc, char** argv);
#endif

// The database named by --database (an SQLite file), else by the program's settings file;
// null after printing why when it cannot be used. A missing SQLite file is an error unless
// `create` (--create) asks for a new database. What the user should know about the stored data
// is printed too.
std::unique_ptr<DataModule> openDatabase(const QString& databaseFile, bool create);

// The arguments "[--tilde] FILE": the frame variant and the file. False (after printing the usage
// line) when they are not exactly that.
bool parseVariantAndFile(const QStringList& args, const char* usage, bool& tilde, QString& path);

// Writes a text to standard error as UTF-8, followed by a line feed.
void printError(const QString& message);
// Writes bytes to standard output.
void printOut(const QByteArray& bytes);

} // namespace quorvex::cli
