#pragma once

#include "storage/storagefailure.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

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

// The database named by --database (an SQLite file), else by the program's settings file;
// null after printing why when it cannot be used. A missing SQLite file is an error unless
// `create` (--create) asks for a new database. What the user should know about the stored data
// is printed too.
std::unique_ptr<DataModule> openDatabase(const QString& databaseFile, bool create);

// The arguments "[--tilde] FILE": the frame variant and the file. False (after printing the usage
// line) when they are not exactly that.
bool parseVariantAndFile(const QStringList& args, const char* usage, bool& tilde, QString& path);

// What the user reads when an exam file is refused: the reader's message, or why the file cannot
// be opened.
QString examFileFailure(const QString& path, const Result<StorageFailure>& failed);

// Writes a text to standard error as UTF-8, followed by a line feed.
void printError(const QString& message);
// Writes bytes to standard output.
void printOut(const QByteArray& bytes);

} // namespace quorvex::cli
