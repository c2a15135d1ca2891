#pragma once

#include <QStringList>

#include <cstdio>

namespace quorvex::cli {

// Each command takes its arguments (without the command's name) and returns the exit status.
// Results go to standard output, messages to standard error.
int checksumCommand(const QStringList& args);
int crvInfoCommand(const QStringList& args);
int decodeCommand(const QStringList& args);
int measureCommand(const QStringList& args);

// Writes a text to standard error as UTF-8, followed by a line feed.
void printError(const QString& message);
// Writes bytes to standard output.
void printOut(const QByteArray& bytes);

} // namespace quorvex::cli
