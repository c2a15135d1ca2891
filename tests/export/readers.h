#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvex {

// A reader program's run: whether it was found, its exit code and everything it printed.
struct ReaderRun
{
    bool found = false;
    int exitCode = -1;
    QString output;
};

ReaderRun runReader(const QString& program, const QStringList& arguments);

// The lines of a reader's output that speak of a problem ("warning", "error"), except the ones
// listed, which speak of the tool itself rather than of the file.
QStringList problemLines(const QString& output, const QStringList& allowed = {});

// The JSON object a reader printed after its own leading lines.
QJsonObject jsonAfterPreamble(const QString& output);

// A CSV table of numbers with one header row of quoted column names.
struct CsvTable
{
    QStringList columns;
    std::vector<std::vector<double>> rows;
};
CsvTable readCsv(const QString& path);

} // namespace quorvex
