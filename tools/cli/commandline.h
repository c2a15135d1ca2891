#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

namespace quorvex::cli {

// The arguments of one command of quorvex-cli, read with QCommandLineParser: the command adds its
// options and arguments, then parses. --help prints the command's help to standard output (exit
// status 0); arguments that do not fit print the command's usage line to standard error (exit
// status 2).
class CommandLine
{
public:
    // `usage` is the command's usage line without "quorvex-cli ".
    CommandLine(const QString& usage, const QString& description, const QStringList& args);

    void addFlag(const QString& name, const QString& description);
    void addValue(const QString& name, const QString& valueName, const QString& description);
    void addArgument(const QString& name, const QString& description, const QString& syntax = {});

    // False after --help or a usage error; exitStatus() says which.
    bool parse(int minArguments, int maxArguments);
    int exitStatus() const { return m_exitStatus; }
    // Prints the usage line, and `why` below it when given; gives the exit status 2.
    int usageError(const QString& why = {});

    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    // The last value given.
    QString value(const QString& name) const { return m_parser.value(name); }
    // The options found, in the order given.
    QStringList optionNames() const { return m_parser.optionNames(); }
    QStringList arguments() const { return m_parser.positionalArguments(); }

    static constexpr int kUsageError = 2;
    static constexpr int kAny = -1;

private:
    QCommandLineParser m_parser;
    QString m_usage;
    QStringList m_args;
    int m_exitStatus = 0;
};

} // namespace quorvex::cli
