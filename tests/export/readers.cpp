#include "readers.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace quorvex {

ReaderRun runReader(const QString& program, const QStringList& arguments)
{
    ReaderRun run;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return run;
    run.found = true;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(path, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("(timed out)");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

QStringList problemLines(const QString& output, const QStringList& allowed)
{
    QStringList problems;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("warning"), Qt::CaseInsensitive) &&
            !line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            continue;
        if (!allowed.contains(line.trimmed()))
            problems << line;
    }
    return problems;
}

QJsonObject jsonAfterPreamble(const QString& output)
{
    const qsizetype start = output.indexOf(QLatin1Char('{'));
    const qsizetype end = output.lastIndexOf(QLatin1Char('}'));
    if (start < 0 || end < start)
        return {};
    return QJsonDocument::fromJson(output.mid(start, end - start + 1).toUtf8()).object();
}

CsvTable readCsv(const QString& path)
{
    CsvTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return table;
    for (const QString& name : lines.first().split(QLatin1Char(',')))
        table.columns << QString(name).remove(QLatin1Char('"'));
    for (qsizetype r = 1; r < lines.size(); ++r) {
        std::vector<double> row;
        for (const QString& cell : lines[r].split(QLatin1Char(',')))
            row.push_back(cell.toDouble());
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace quorvex
