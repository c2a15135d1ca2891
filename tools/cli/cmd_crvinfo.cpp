/*
 * Reads an exam file and prints everything it holds as one indented JSON object on standard
 * output. Readable failures go to standard error with exit status 1. The keys follow a fixed
 * order: each file field, then TabelaValores, then the marked points, then each file section, then
 * ecgBytes.
 */
#include "commandline.h"
#include "commands.h"
#include "measurement/pointtable.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvex::cli {

// Checks both checksums of an exam file and prints the exam it carries as one JSON object.
int crvInfoCommand(CommandLine& line)
{
    line.addArgument(QStringLiteral("FILE.crv"), QStringLiteral("The exam file."));
    if (!line.parse(1, 1))
        return line.exitStatus();
    const QString path = line.arguments().front();
    // This overload takes the path itself, so unlike the other commands no size check comes before
    // the read.
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(path);
    if (!read) {
        printError(examFileFailure(path, read.status()));
        return 1;
    }
    ExamData exam;
    // The domain exam is copied into an ExamData record. The ExamField descriptors below read
    // their values from that record.
    recordFrom(read.value().exam, exam);
    const domain::PointTable& points = read.value().exam.measurements.points;

    QJsonObject info;
    // A field that has a byte member pointer is written as a JSON number read through that
    // pointer. Every other field is written as its text.
    for (const ExamField* field : ExamField::fileFields()) {
        info.insert(QLatin1String(field->name),
                    field->byte ? QJsonValue(int(exam.*field->byte)) : QJsonValue(field->text(exam)));
    }
    QJsonArray table;
    // Each row of the value table becomes an array of the text of its cells.
    for (const auto& row : exam.TabelaValores) {
        QJsonArray cells;
        for (const auto& cell : row)
            cells.append(cell.text());
        table.append(cells);
    }
    info.insert(QLatin1String("TabelaValores"), table);
    QJsonObject pointJson;
    // Row X goes under "x" and row Y under "y", each as a plain list of int32 values.
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        QJsonArray values;
        for (const std::int32_t v : points.v[row])
            values.append(v);
        pointJson.insert(QLatin1String(row == PointTable::X ? "x" : "y"), values);
    }
    info.insert(QLatin1String("points"), pointJson);
    for (const ExamField* field : ExamField::fileSections())
        info.insert(QLatin1String(field->name), field->text(exam));
    // ecgBytes is the length the reader reports for the ECG part. It is printed as a number only.
    info.insert(QLatin1String("ecgBytes"), read.value().ecgLength);
    printOut(QJsonDocument(info).toJson(QJsonDocument::Indented));
    return 0;
}

} // namespace quorvex::cli
