#include "commandline.h"

#include "commands.h"

#include <QCommandLineOption>

namespace quorvex::cli {

CommandLine::CommandLine(const QString& usage, const QString& description, const QStringList& args)
    : m_usage(QStringLiteral("usage: quorvex-cli ") + usage), m_args(args)
{
    m_parser.setApplicationDescription(description);
    m_parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                          QStringLiteral("Shows this help.")));
}

void CommandLine::addFlag(const QString& name, const QString& description)
{
    m_parser.addOption(QCommandLineOption(name, description));
}

void CommandLine::addValue(const QString& name, const QString& valueName, const QString& description)
{
    m_parser.addOption(QCommandLineOption(name, description, valueName));
}

void CommandLine::addArgument(const QString& name, const QString& description, const QString& syntax)
{
    m_parser.addPositionalArgument(name, description, syntax);
}

bool CommandLine::parse(int minArguments, int maxArguments)
{
    // The parser skips the first entry, the program's name.
    if (!m_parser.parse(QStringList{QStringLiteral("quorvex-cli")} + m_args)) {
        usageError(m_parser.errorText());
        return false;
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        // The parser's help, with the command's own usage line in place of its first line.
        const QString help = m_parser.helpText();
        printOut((m_usage + help.mid(help.indexOf(QLatin1Char('\n')))).toUtf8());
        m_exitStatus = 0;
        return false;
    }
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minArguments || (maxArguments != kAny && count > maxArguments)) {
        usageError();
        return false;
    }
    return true;
}

int CommandLine::usageError(const QString& why)
{
    printError(why.isEmpty() ? m_usage : m_usage + QLatin1Char('\n') + why);
    m_exitStatus = kUsageError;
    return m_exitStatus;
}

} // namespace quorvex::cli
