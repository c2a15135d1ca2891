// quorvex-delinscore: scores the automatic delineation against annotated recordings (LUDB) and the
// simulated device's truth, as `quorvex-cli delineate` delineates them.

#include "acquisition/capturepipeline.h"
#include "delineation/delineator.h"
#include "ludbrecord.h"
#include "score.h"
#include "simulatedrun.h"
#ifdef QUORVEX_DELINSCORE_PLOT
#include "plot.h"

#include <QGuiApplication>
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>

using namespace quorvex;
using namespace quorvex::scoring;

namespace {

// Pairs a name accepted by --set with a pointer to a double member of DelineationSettings, so main
// can assign any listed setting by name without a branch per setting.
struct Setting
{
    const char* name;
    double DelineationSettings::*member;
};

// main searches this table linearly for each --set name; a name missing here makes the program
// exit with status 2. Only double members fit, because the member pointer type is fixed.
constexpr Setting kSettings[] = {
    {"qrsSlopeShare", &DelineationSettings::qrsSlopeShare},
    {"qrsLeadShare", &DelineationSettings::qrsLeadShare},
    {"qrsOnsetShare", &DelineationSettings::qrsOnsetShare},
    {"qrsEndShare", &DelineationSettings::qrsEndShare},
    {"qrsReach", &DelineationSettings::qrsReach},
    {"qrsOnQuantile", &DelineationSettings::qrsOnQuantile},
    {"qrsEndQuantile", &DelineationSettings::qrsEndQuantile},
    {"pOnReach", &DelineationSettings::pOnReach},
    {"pEndReach", &DelineationSettings::pEndReach},
    {"tOnReach", &DelineationSettings::tOnReach},
    {"tEndReach", &DelineationSettings::tEndReach},
    {"pBeforeQrs", &DelineationSettings::pBeforeQrs},
    {"pSlopeReach", &DelineationSettings::pSlopeReach},
    {"tSlopeReach", &DelineationSettings::tSlopeReach},
    {"pLeastMv", &DelineationSettings::pLeastMv},
    {"tLeastMv", &DelineationSettings::tLeastMv},
    {"pLeadShare", &DelineationSettings::pLeadShare},
    {"tLeadShare", &DelineationSettings::tLeadShare},
    {"pPeakBefore", &DelineationSettings::pPeakBefore},
    {"pPeakUsual", &DelineationSettings::pPeakUsual},
    {"tPeakAfterJ", &DelineationSettings::tPeakAfterJ},
    {"tEndLatest", &DelineationSettings::tEndLatest},
    {"tPeakLatest", &DelineationSettings::tPeakLatest},
    {"lobeShare", &DelineationSettings::lobeShare},
    {"pLongest", &DelineationSettings::pLongest},
    {"tLongest", &DelineationSettings::tLongest},
    {"pConsistency", &DelineationSettings::pConsistency},
    {"pBeatConsistency", &DelineationSettings::pBeatConsistency},
    {"irregularRhythm", &DelineationSettings::irregularRhythm},
    {"pConsistencyIrregular", &DelineationSettings::pConsistencyIrregular},
    {"atrialActivity", &DelineationSettings::atrialActivity},
};

// Writes the UTF-8 bytes straight to stdout and flushes every time, so per-record lines appear as
// they are scored, even when the output is piped. The ± and — in the tables need UTF-8.
void print(const QString& text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout);
    std::fflush(stdout);
}

// The beats found, each point where it lies inside the recording.
std::vector<BeatPoints> foundBeats(const Delineation& d)
{
    std::vector<BeatPoints> out;
    for (const BeatWaves& b : d.beats) {
        BeatPoints p;
        // A point is kept only if it is present and lies within 0 to length − 1. For example, with
        // length 2000 a T end at 2003.5 is left empty and is never scored. The beat itself is
        // still kept even if it ends up with no points.
        const auto put = [&](Fiducial f, std::optional<double> v) {
            if (v && *v >= 0.0 && *v <= d.length - 1)
                p.at[std::size_t(f)] = *v;
        };
        put(POn, b.pOn);
        put(PEnd, b.pEnd);
        put(QrsOn, b.qrsOn);
        put(QrsEnd, b.qrsEnd);
        put(TOn, b.tOn);
        put(TEnd, b.tEnd);
        put(RPeak, b.r);
        out.push_back(p);
    }
    return out;
}

// The name is left-aligned in 28 characters (negative field width). Each fiducial gets either a
// dash, when it has no errors, or its mean±SD in ms; the P counts follow.
QString lineOf(const QString& name, const Score& s)
{
    QString t = QStringLiteral("%1  beats %2 missed %3 false %4 |")
                    .arg(name, -28)
                    .arg(s.truePositives(), 3)
                    .arg(s.falseNegatives())
                    .arg(s.falsePositives());
    for (int k = 0; k < kFiducials; ++k) {
        const auto f = Fiducial(k);
        if (s.errors(f).empty())
            t += QStringLiteral("        -      |");
        else
            t += QStringLiteral(" %1±%2 |").arg(s.meanMs(f), 6, 'f', 1).arg(s.sdMs(f), 5, 'f', 1);
    }
    t += QStringLiteral(" Pmiss %1 Pfalse %2 Paf %3\n")
             .arg(s.pMissed())
             .arg(s.pFalse())
             .arg(s.pInFibrillation());
    return t;
}

// Records are read by number from first through last inclusive. A record that fails to read prints
// its reason and is skipped, so one missing record does not stop the run. Each record is rebuilt
// as the device's recording before it is delineated.
Score scoreLudb(const QString& folder, int first, int last, const Delineator& delineator, bool perRecord,
                const QString& plots)
{
    Score total;
    for (int r = first; r <= last; ++r) {
        LudbRecord record;
        QString error;
        if (!readLudbRecord(folder, QString::number(r), record, error)) {
            print(QStringLiteral("%1\n").arg(error));
            continue;
        }
        CapturePipeline capture;
        buildRecording(record, capture);
        const int length = capture.samples().count();
        std::vector<BeatPoints> reference;
        for (const BeatPoints& b : referenceBeats(record)) {
            // Beats the recording holds whole (it keeps the first 8.3 s of the 10 s).
            const double end = b.at[TEnd].value_or(b.at[QrsEnd].value_or(0.0));
            if (end < length - 1)
                reference.push_back(b);
        }
        Score s;
        // The 100 passed here matches buildRecording's default counts per millivolt.
        const auto d = delineator.delineate(capture.samples(), length, 100);
        double from = 0.0, to = 0.0;
        if (!reference.empty()) {
            // There is a 24-sample (100 ms) margin before the first reference QRS onset and after
            // the last reference QRS end. Score::add counts found beats outside this stretch as
            // neither right nor wrong. With no reference beats, the stretch collapses to 0–0.
            from = reference.front().at[QrsOn].value_or(0.0) - 24.0;
            to = reference.back().at[QrsEnd].value_or(length) + 24.0;
        }
        // When delineation returns nothing, no beats are found, so every reference beat of the
        // record counts as missed.
        const std::vector<BeatPoints> found = d ? foundBeats(d.value()) : std::vector<BeatPoints>{};
        s.add(reference, found, from, to);
#ifdef QUORVEX_DELINSCORE_PLOT
        // The window starts 150 samples before the second reference beat's QRS onset (or at 0 with
        // fewer than two beats) and spans 450 samples, clipped to the recording's length.
        if (!plots.isEmpty())
            plotRecording(
                capture.samples(), std::max(0, int(reference.size() > 1 ? *reference[1].at[QrsOn] : 0) - 150),
                std::min(length,
                         std::max(0, int(reference.size() > 1 ? *reference[1].at[QrsOn] : 0) - 150) + 450),
                reference, found, QStringLiteral("%1/%2.png").arg(plots, record.name));
        if (!plots.isEmpty() && reference.size() > 1) {
            // The close-up runs from 30 samples before that onset to 40 after it, at 14 pixels per
            // sample.
            const int q = int(*reference[1].at[QrsOn]);
            plotRecording(capture.samples(), std::max(0, q - 30), std::min(length, q + 40), reference, found,
                          QStringLiteral("%1/%2-qrs.png").arg(plots, record.name), 14);
        }
#else
        Q_UNUSED(plots)
#endif
        if (perRecord)
            print(lineOf(QStringLiteral("%1 %2").arg(record.name, record.rhythm.left(20)), s));
        // Counts and errors are pooled across records, so the final table weights each beat
        // equally, not each record.
        total.merge(s);
    }
    return total;
}

// name is printed and matched by --only; options go to simulate; fibrillation is passed on to
// truthBeats.
struct SimCondition
{
    const char* name;
    QStringList options;
    bool fibrillation = false;
};

Score scoreSimulator(int seeds, const Delineator& delineator, bool perCase, const QString& plots,
                     const QString& only)
{
    // Every selected condition runs at each of these six rates for each seed; for example, all 14
    // conditions with the default 3 seeds make 252 simulated runs.
    const int rates[] = {50, 60, 80, 100, 120, 150};
    const SimCondition conditions[] = {
        {"clean", {}},
        {"mains 50", {"--mains", "50"}},
        {"mains 60", {"--mains", "60"}},
        {"emg", {"--emg"}},
        {"ectopic", {"--ectopic", "0.2"}},
        {"mains+emg+ectopic", {"--mains", "60", "--emg", "--ectopic", "0.2"}},
        {"atrial fibrillation", {"--rhythm", "af"}, true},
        {"af+emg+mains", {"--rhythm", "af", "--emg", "--mains", "50"}, true},
        {"rbbb", {"--rbbb"}},
        {"lbbb", {"--lbbb"}},
        {"av block 1", {"--av-block", "1"}},
        {"paced", {"--paced"}},
        {"baseline wander", {"--baseline-wander", "1"}},
        {"wander+emg+ectopic", {"--baseline-wander", "0.5", "--emg", "--ectopic", "0.2"}},
    };
    Score total;
    for (const SimCondition& c : conditions) {
        // --only is a prefix match: "mains" selects "mains 50", "mains 60" and
        // "mains+emg+ectopic", while "af" selects "af+emg+mains" but not "atrial fibrillation".
        if (!only.isEmpty() && !QString::fromLatin1(c.name).startsWith(only))
            continue;
        for (int rate : rates) {
            Score s;
            for (int seed = 1; seed <= seeds; ++seed) {
                CapturePipeline capture;
                QByteArray truth;
                QString error;
                // The condition's own options come first, followed by --hr with the rate and
                // --seed with the run's seed, numbered from 1.
                const QStringList options =
                    c.options + QStringList{QStringLiteral("--hr"), QString::number(rate),
                                            QStringLiteral("--seed"), QString::number(seed)};
                // A failed simulation prints its options with the reason, and only that seed is
                // skipped.
                if (!simulate(options, 8.0, capture, truth, error)) {
                    print(QStringLiteral("%1: %2\n").arg(options.join(QLatin1Char(' ')), error));
                    continue;
                }
                const int length = capture.samples().count();
                const auto d = delineator.delineate(capture.samples(), length, 100);
                const std::vector<BeatPoints> reference = truthBeats(truth, c.fibrillation);
                // Beats found before the first complete beat or after the last are not judged.
                const double from = reference.empty() ? 0.0 : reference.front().qrsCentre() - 24.0;
                const double to = reference.empty() ? 0.0 : reference.back().qrsCentre() + 24.0;
                const std::vector<BeatPoints> found = d ? foundBeats(d.value()) : std::vector<BeatPoints>{};
                s.add(reference, found, from, to);
#ifdef QUORVEX_DELINSCORE_PLOT
                // Only the first seed is drawn, from sample 240 for 450 samples.
                if (!plots.isEmpty() && seed == 1)
                    plotRecording(capture.samples(), 240, 240 + 450, reference, found,
                                  QStringLiteral("%1/%2@%3.png").arg(plots, QLatin1String(c.name)).arg(rate));
#else
                Q_UNUSED(plots)
#endif
            }
            // With --detail, one line is printed per condition and rate, pooling all of that
            // case's seeds.
            if (perCase)
                print(lineOf(QStringLiteral("%1 @%2").arg(QLatin1String(c.name)).arg(rate), s));
            total.merge(s);
        }
    }
    return total;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef QUORVEX_DELINSCORE_PLOT
    // The plots write text, which needs the fonts of a GUI application (without a screen).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform is set only when the user has not chosen one, so the plot build can
    // run without a display.
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Scores the automatic delineation against LUDB records (medians of the cardiologists' per-lead "
        "marks) and the simulated device's truth; prints Markdown tables."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("ludb"), QStringLiteral("The LUDB folder."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("Records FIRST-LAST (default 101-200)."),
                      QStringLiteral("RANGE")});
    parser.addOption({QStringLiteral("sim"), QStringLiteral("Score the simulated device.")});
    parser.addOption({QStringLiteral("seeds"), QStringLiteral("Runs of each simulated case (default 3)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("detail"), QStringLiteral("One line per record or simulated case.")});
    parser.addOption({QStringLiteral("plot"), QStringLiteral("Draw the first 4 s of every record into DIR."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("only"),
                      QStringLiteral("Only the simulated cases whose name begins so."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("set"), QStringLiteral("Try another value of a setting."),
                      QStringLiteral("NAME=VALUE")});
    parser.process(app);

    DelineationSettings settings;
    for (const QString& s : parser.values(QStringLiteral("set"))) {
        const QString name = s.section(QLatin1Char('='), 0, 0);
        bool known = false;
        for (const Setting& k : kSettings) {
            if (name == QLatin1String(k.name)) {
                settings.*k.member = s.section(QLatin1Char('='), 1).toDouble();
                known = true;
            }
        }
        // An unknown name ends the run with status 2 before anything is scored.
        if (!known) {
            print(QStringLiteral("unknown setting %1\n").arg(name));
            return 2;
        }
    }
    // A single delineator with these settings scores both the LUDB records and the simulated
    // cases.
    const Delineator delineator(settings);
    const bool detail = parser.isSet(QStringLiteral("detail"));
    if (parser.isSet(QStringLiteral("ludb"))) {
        const QString range = parser.value(QStringLiteral("records"));
        // For example, --records 120-130 scores records 120 through 130 inclusive.
        const int first = range.isEmpty() ? 101 : range.section(QLatin1Char('-'), 0, 0).toInt();
        const int last = range.isEmpty() ? 200 : range.section(QLatin1Char('-'), 1, 1).toInt();
        const Score s = scoreLudb(parser.value(QStringLiteral("ludb")), first, last, delineator, detail,
                                  parser.value(QStringLiteral("plot")));
        print(s.table(QStringLiteral("LUDB records %1-%2").arg(first).arg(last)) + QLatin1Char('\n'));
    }
    if (parser.isSet(QStringLiteral("sim"))) {
        // --seeds accepts an integer; text toInt cannot read gives 0, so no simulated runs are
        // made.
        const int seeds =
            parser.isSet(QStringLiteral("seeds")) ? parser.value(QStringLiteral("seeds")).toInt() : 3;
        const Score s = scoreSimulator(seeds, delineator, detail, parser.value(QStringLiteral("plot")),
                                       parser.value(QStringLiteral("only")));
        print(s.table(QStringLiteral("Simulated device")) + QLatin1Char('\n'));
    }
    return 0;
}
