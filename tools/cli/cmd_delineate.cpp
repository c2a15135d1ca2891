/*
 * Delineates the recording held in an exam file. After reading the file, the recording is loaded
 * into a CapturePipeline and the Delineator runs over its samples, using the gain converted to
 * counts per millivolt. By default the complete beats are printed as CSV. With --marks,
 * AutomaticMeasurement places the points on the delineation, and a MeasurementSession applies them
 * to a fresh MeasurementSet, whose results are printed as JSON together with the points.
 */
#include "acquisition/capturepipeline.h"
#include "commandline.h"
#include "commands.h"
#include "delineation/delineator.h"
#include "measurement/automaticmeasurement.h"
#include "measurement/measurementsession.h"
#include "measurement/measurementset.h"
#include "measurementjson.h"
#include "storage/examfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvex::cli {

namespace {

// Two decimals when the position is known, for example 12.5 becomes "12.50". When it is absent the
// result is empty, which leaves an empty CSV cell.
QByteArray position(const std::optional<double>& at)
{
    return at ? QByteArray::number(*at, 'f', 2) : QByteArray();
}

// The beats as the simulated device's truth file lists them: the complete ones, numbered from 1.
QByteArray truthCsv(const Delineation& d)
{
    QByteArray csv = "beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r\n";
    // The number rises only for complete beats, so rows are numbered 1, 2, 3… with no gaps even
    // when incomplete beats lie between them.
    int number = 0;
    for (const BeatWaves& b : d.beats) {
        if (!d.isComplete(b))
            continue;
        const QList<QByteArray> cells = {
            QByteArray::number(++number), position(b.pOn), position(b.pEnd), position(b.qrsOn),
            position(b.qrsEnd),           position(b.tOn), position(b.tEnd), position(b.r)};
        csv += cells.join(',') + '\n';
    }
    return csv;
}

// One placed point as JSON: its step label, the name of its PointTable slot for that row, and its
// coordinates.
QJsonObject point(const char* mark, PointTable::Row row, int slot, QPoint at)
{
    QJsonObject p;
    p.insert(QStringLiteral("mark"), QString::fromUtf8(mark));
    p.insert(QStringLiteral("slot"), QString::fromLatin1(PointTable::slotName(row, slot)));
    p.insert(QStringLiteral("x"), at.x());
    p.insert(QStringLiteral("y"), at.y());
    return p;
}

// The points an automatic measurement places and what the measurement makes of them, as the
// program's measurement mode does it.
QByteArray marksJson(const AutomaticMarks& marks, const LeadSamples& samples, Lead stLead)
{
    // A fresh set and session on the ST lead, so the results come only from these marks.
    MeasurementSet set;
    MeasurementSession session(set, samples);
    session.enter(stLead);
    session.placeAutomatically(marks);

    QJsonArray points;
    // One point for each interval step, in kIntervalStepTable order, each at the matching entry of
    // marks.intervals and in row X.
    for (int step = 0; step < kIntervalStepCount; ++step) {
        const MeasurementStep& s = kIntervalStepTable[std::size_t(step)];
        points.append(point(s.label, PointTable::X, s.slot, marks.intervals[std::size_t(step)]));
    }
    points.append(point(kStStepTable[0].label, PointTable::X, kStStepTable[0].slot, marks.st[0]));
    // The J point's x is kept in row Y.
    points.append(point(kStStepTable[1].label, PointTable::Y, kStStepTable[1].slot, marks.st[1]));
    QJsonObject out = measurementResultsJson(set);
    // marks.beat counts from zero, and the output counts from one.
    out.insert(QStringLiteral("beat"), int(marks.beat) + 1);
    out.insert(QStringLiteral("points"), points);
    return QJsonDocument(out).toJson();
}

} // namespace

// Delineates the recording of an exam file: the beats as CSV, or the marks of an automatic
// measurement with their results as JSON.
int delineateCommand(CommandLine& line)
{
    addTildeOption(line);
    line.addFlag(
        QStringLiteral("marks"),
        QStringLiteral("Print the thirteen points an automatic measurement places and the results they "
                       "give, as \"measure\" prints them."));
    line.addValue(QStringLiteral("st-lead"), QStringLiteral("LEAD"),
                  QStringLiteral("The lead of the \"Desnível ST\" page the ST points ride on (default D2)."));
    line.addArgument(QStringLiteral("FILE.crv"), QStringLiteral("The exam file."));
    if (!line.parse(1, 1))
        return line.exitStatus();
    // D2 is used when --st-lead is not given.
    Lead stLead = Lead::D2;
    if (line.isSet(QStringLiteral("st-lead"))) {
        const QString name = line.value(QStringLiteral("st-lead"));
        int found = -1;
        // The lead name is matched without regard to case against every entry of kLeadNames. There
        // is no break, so if names repeated the last match would win.
        for (int k = 0; k < kLeadCount; ++k) {
            if (name.compare(QLatin1String(kLeadNames[std::size_t(k)].data()), Qt::CaseInsensitive) == 0)
                found = k;
        }
        if (found < 0)
            return line.usageError(QStringLiteral("unknown lead %1").arg(name));
        stLead = leadAt(found);
    }
    const QString path = line.arguments().front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return 1;
    }
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(path));
        return 1;
    }
    CapturePipeline capture;
    capture.decoder().setVariant(line.isSet(QLatin1String(kTildeOption)) ? FrameVariant::Tilde
                                                                         : FrameVariant::Colon);
    // The reference points into the capture's own store. Taken before the load, it still sees the
    // samples that loadRecording puts there.
    const LeadSamples& samples = capture.samples();
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(file.readAll());
    if (!read) {
        printError(examFileFailure(path, read.status()));
        return 1;
    }
    const domain::Exam& exam = read.value().exam;
    // The store is cleared before loading, so only this file's recording is delineated.
    capture.clearSamples();
    capture.loadRecording(read.value().recording);

    const ResultOf<Delineation, DelineationFailure> d =
        Delineator().delineate(samples, samples.count(), countsPerMillivolt(exam.gain));
    if (!d) {
        printError(delineationMessage(d.status()));
        return 1;
    }
    if (!line.isSet(QStringLiteral("marks"))) {
        printOut(truthCsv(d.value()));
        return 0;
    }
    const ResultOf<AutomaticMarks, DelineationFailure> marks =
        AutomaticMeasurement(samples).place(d.value(), stLead);
    if (!marks) {
        printError(delineationMessage(marks.status()));
        return 1;
    }
    printOut(marksJson(marks.value(), samples, stLead));
    return 0;
}

} // namespace quorvex::cli
