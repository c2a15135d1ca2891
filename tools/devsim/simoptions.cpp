#include "simoptions.h"

#include "electrode.h"

#include <QCommandLineParser>

#include <cmath>

namespace quorvex {

namespace {

// Every option of the command line, in the order --help lists them.
struct OptionSpec
{
    const char* name;
    const char* valueName; // empty for a flag
    const char* description;
};

constexpr OptionSpec kOptions[] = {
    {"link", "PATH",
     "Also make PATH a symbolic link to the terminal (an existing link is replaced; the link is removed "
     "at exit)."},
    {"seconds", "N", "Stop after N seconds (default: run until interrupted)."},
    {"tilde", "", "The '~' frame variant with escaping (default: the ':' variant)."},
    {"hr", "BPM",
     "Mean heart rate, 30..200 (default 72), with natural variability (with --paced, the pacing rate). "
     "PR (160 ms at 60 bpm, 136 ms at 150 bpm), QT, the ST segment and the T wave follow the rate; QRS "
     "lasts 88 ms (wider with a bundle branch block or pacing)."},
    {"axis", "DEG",
     "Frontal QRS axis, -180..180 (default 60; 0 with --lbbb, -60 with --paced). The P axis is 55."},
    {"t-axis", "DEG",
     "Frontal T axis, -180..180 (default: 15 degrees less than the QRS axis; opposite to it with --lbbb "
     "or --paced)."},
    {"qt", "MS",
     "QT interval from the onset of QRS, 200..700 (default: QTc 400 ms at the heart rate, plus what a "
     "wide QRS adds)."},
    {"pr", "MS", "PR interval, 100..400 (default: from the rate; 260 with --av-block 1)."},
    {"av-block", "DEGREE", "AV block; only 1, first degree: PR over 200 ms (260 ms unless --pr is given)."},
    {"st-mv", "MV", "ST shift in mV, -2..2 (default 0), from the J point to the end of T."},
    {"st-leads", "LIST",
     "Leads with the ST shift, from D1, D2, V1..V6 (default V1..V6); D3, aVR, aVL and aVF follow from "
     "D1 and D2."},
    {"ectopic", "P",
     "Chance, 0..1, that a sinus beat gives way to a premature ventricular beat (wide, without P, T "
     "opposite to QRS) with a fully compensatory pause; the blocked sinus P wave still comes on time; "
     "never two in a row. In atrial fibrillation the next beat comes after its T wave; with --paced "
     "the pacing interval starts again from it."},
    {"rhythm", "NAME",
     "The rhythm: sinus (default) or af, atrial fibrillation: no P waves, fibrillatory waves of 4..9 Hz "
     "and about 0.1 mV of varying height (seen best in V1, D2, D3 and aVF) and an irregularly "
     "irregular ventricular rate of mean --hr."},
    {"rbbb", "",
     "Right bundle branch block: QRS 140 ms, rSR' in V1 and V2, a wide slurred S in D1, V5 and V6, T "
     "negative in V1 and V2."},
    {"lbbb", "",
     "Left bundle branch block: QRS 150 ms, a broad notched R in D1, aVL, V5 and V6, QS or rS in "
     "V1..V3, ST-T opposite to QRS."},
    {"paced", "",
     "Ventricular pacing from the right ventricle's apex at --hr, without atrial activity: a spike of "
     "one sample (up to 2 mV, with a small swing back on the next) that the truth takes as qrs_on, "
     "then a QRS of 154 ms from the spike like a left bundle branch block with a superior axis."},
    {"seed", "N",
     "Seed of the heart's variability, the premature beats, the noise and the faults (default 1); the "
     "same seed and options give the same stream, and the same seed draws the same heart whatever "
     "noise or fault is added."},
    {"gain", "MM", "Gain before any gain command: 5, 10 or 20 mm/mV (default 10)."},
    {"noise", "", "Baseline wander and a little noise (the amplifiers' floor of 4 uV is always there)."},
    {"baseline-wander", "MV",
     "A baseline wandering like breathing, at 0.17..0.37 Hz with a slowly varying rate and depth, of "
     "peak amplitude MV (0..3) in the leads that show it most; independent of --noise. The 0.5 Hz "
     "high-pass removes it."},
    {"emg", "", "Muscle noise, strongest in the limb leads."},
    {"mains", "HZ", "Mains pickup at 50 or 60 Hz."},
    {"lead-off", "LIST",
     "Electrodes without contact, from RA, LA, LL, V1..V6: their status bits are set and every lead "
     "that uses them sits at a rail (RA, LA or LL also takes the chest leads, through the Wilson "
     "terminal)."},
    {"drop-rate", "P", "Share of frames never sent, 0..1."},
    {"corrupt-rate", "P", "Share of frames sent with a wrong checksum, 0..1."},
    {"silent", "", "Never answer nor send anything."},
    {"raw-out", "FILE",
     "With --seconds N: write N seconds of stream to FILE as fast as possible, as if started, without the "
     "identification text."},
    {"truth", "FILE",
     "With --seconds N: write where the waves of every complete beat lie to FILE, as CSV "
     "beat,p_on,p_end,qrs_on,s_end,t_on,t_end,r: each value the index of the nearest frame, counting "
     "from 0 at the first frame generated (on a terminal: after the first start command), dropped and "
     "damaged frames included; p_on and p_end are empty where there is no P wave (a premature ventricular "
     "beat, atrial fibrillation, --paced); with --paced, qrs_on is the spike."},
};

// PR of a first-degree AV block unless told.
constexpr double kFirstDegreeBlockPrMs = 260.0;

constexpr const char* kDescription =
    "A simulated ECG acquisition device on a pseudo-terminal. It prints the terminal's path, answers\n"
    "the start command ESC 'V' 1 '0' with the identification \"AND ECG12 FW 2.1 N0042\" (ended by a\n"
    "zero byte) and then sends 240 frames per second until ESC 'V' 0 '0'. It obeys ESC 'G' g '0'\n"
    "(gain 0 = 5, 1 = 10, 2 = 20 mm/mV) and ESC 'F' f '0' (filters: bit 0 a 60 Hz notch, bit 1 a\n"
    "40 Hz low-pass that also removes 50 Hz mains and most muscle noise, bit 2 a 0.5 Hz high-pass\n"
    "that removes the baseline wander; the filter bit is reported while any of them is set) and\n"
    "reports both in its status bytes.";

constexpr const char* kExamples =
    "\nExamples:\n"
    "  quorvex-devsim --link /tmp/quorvex-ecg --hr 80 --noise\n"
    "  quorvex-devsim --seconds 10 --raw-out stream.bin && quorvex-cli decode stream.bin\n"
    "  quorvex-devsim --hr 100 --ectopic 0.1 --seconds 60 --raw-out s.bin --truth s.csv\n"
    "  quorvex-devsim --rhythm af --lbbb --baseline-wander 0.5 --seconds 30 --raw-out s.bin --truth s.csv\n";

void describeOptions(QCommandLineParser& parser)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    for (const OptionSpec& spec : kOptions) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(spec.name),
                                            QString::fromUtf8(spec.description),
                                            QString::fromLatin1(spec.valueName)));
    }
    parser.addOption(
        QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("This text.")));
}

bool takesValue(const QString& name)
{
    for (const OptionSpec& spec : kOptions) {
        if (name == QLatin1String(spec.name))
            return *spec.valueName != '\0';
    }
    return false;
}

QString optionName(const QString& arg)
{
    QString name = arg;
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

// The parser's own complaint, in the words this program has always used.
QString structuralError(const QStringList& args, const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        for (const QString& arg : args) {
            if (arg.startsWith(QLatin1Char('-')) && optionName(arg) == unknown.first())
                return QStringLiteral("unknown option '%1' (see --help)").arg(arg);
        }
        return QStringLiteral("unknown option '--%1' (see --help)").arg(unknown.first());
    }
    // A value can only be missing after the last argument; a value given to a flag has an '='.
    if (!args.isEmpty() && args.last().startsWith(QLatin1Char('-')) &&
        !args.last().contains(QLatin1Char('=')) && takesValue(optionName(args.last())))
        return QStringLiteral("%1 needs a value").arg(args.last());
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1Char('-')) && arg.contains(QLatin1Char('=')) &&
            !takesValue(optionName(arg)))
            return QStringLiteral("%1 takes no value").arg(arg.left(arg.indexOf(QLatin1Char('='))));
    }
    return parser.errorText();
}

bool toNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool parseLeadOff(const QString& list, SimOptions& o, QString& error)
{
    for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        bool found = false;
        for (int e = 0; e < kElectrodeCount; ++e) {
            const QLatin1String electrodeName(kElectrodeNames[e].data(),
                                              qsizetype(kElectrodeNames[e].size()));
            if (name.compare(electrodeName, Qt::CaseInsensitive) == 0) {
                o.electrodesOff |= std::uint16_t(1u << e);
                found = true;
            }
        }
        if (!found) {
            error = QStringLiteral("unknown electrode '%1' (RA, LA, LL, V1..V6)").arg(name);
            return false;
        }
    }
    return true;
}

bool parseStLeads(const QString& list, SimOptions& o, QString& error)
{
    o.ecg.stLeads = 0;
    for (const QString& raw : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = raw.trimmed();
        bool found = false;
        for (int k = 0; k < kLeadCount; ++k) {
            const QLatin1String leadName(kLeadNames[k].data(), qsizetype(kLeadNames[k].size()));
            if (name.compare(leadName, Qt::CaseInsensitive) == 0) {
                o.ecg.stLeads |= std::uint16_t(1u << k);
                found = true;
            }
        }
        if (!found) {
            error = QStringLiteral("unknown lead '%1'").arg(name);
            return false;
        }
    }
    if (!o.ecg.stLeads) {
        error = QStringLiteral("--st-leads needs at least one lead");
        return false;
    }
    return true;
}

// Reads the values of the options given, in the order of kOptions; the first wrong one is reported.
class ValueReader
{
public:
    ValueReader(const QCommandLineParser& parser, QString& error) : m_parser(parser), m_error(error) {}

    bool isSet(const char* name) const { return m_parser.isSet(QString::fromLatin1(name)); }
    QString value(const char* name) const { return m_parser.value(QString::fromLatin1(name)); }
    QStringList values(const char* name) const { return m_parser.values(QString::fromLatin1(name)); }

    // A number from low to high into target, when the option is given.
    bool number(const char* name, double& target, double low, double high) const
    {
        if (!isSet(name))
            return true;
        const QString text = value(name);
        double v = 0;
        if (!toNumber(text, v) || v < low || v > high) {
            m_error = QStringLiteral("--%1: '%2' is not a number from %3 to %4")
                          .arg(QLatin1String(name), text)
                          .arg(low)
                          .arg(high);
            return false;
        }
        target = v;
        return true;
    }

    // A path into target, when the option is given; an empty one is refused.
    bool path(const char* name, QString& target) const
    {
        if (!isSet(name))
            return true;
        target = value(name);
        if (target.isEmpty()) {
            m_error = QStringLiteral("--%1 needs a path").arg(QLatin1String(name));
            return false;
        }
        return true;
    }

private:
    const QCommandLineParser& m_parser;
    QString& m_error;
};

// The rhythm, the conduction and the activation of the ventricles, and which of them go together.
bool readRhythm(const ValueReader& in, SimOptions& o, QString& error)
{
    if (in.isSet("rhythm")) {
        const QString name = in.value("rhythm").trimmed().toLower();
        if (name == QLatin1String("sinus")) {
            o.ecg.rhythm = Rhythm::Sinus;
        } else if (name == QLatin1String("af")) {
            o.ecg.rhythm = Rhythm::AtrialFibrillation;
        } else {
            error = QStringLiteral("--rhythm must be sinus or af");
            return false;
        }
    }
    const bool rbbb = in.isSet("rbbb"), lbbb = in.isSet("lbbb"), paced = in.isSet("paced");
    if (rbbb && lbbb) {
        error = QStringLiteral("--rbbb and --lbbb exclude each other");
        return false;
    }
    if (paced && (rbbb || lbbb)) {
        error = QStringLiteral("--paced draws its own QRS: not with --%1")
                    .arg(QLatin1String(rbbb ? "rbbb" : "lbbb"));
        return false;
    }
    o.ecg.activation = rbbb    ? Activation::RightBundleBranchBlock
                       : lbbb  ? Activation::LeftBundleBranchBlock
                       : paced ? Activation::VentricularPacing
                               : Activation::Normal;

    const bool block = in.isSet("av-block");
    if (block) {
        double degree = 0;
        if (!toNumber(in.value("av-block"), degree) || degree != 1) {
            error = QStringLiteral("--av-block must be 1 (first degree)");
            return false;
        }
    }
    if (!in.number("pr", o.ecg.prMs, 100, 400))
        return false;
    for (const char* name : {"av-block", "pr"}) {
        if (in.isSet(name) && (o.ecg.rhythm == Rhythm::AtrialFibrillation || paced)) {
            error = QStringLiteral("--%1 needs P waves: there are none with %2")
                        .arg(QLatin1String(name), QLatin1String(paced ? "--paced" : "--rhythm af"));
            return false;
        }
    }
    if (block && !in.isSet("pr"))
        o.ecg.prMs = kFirstDegreeBlockPrMs;
    if (block && o.ecg.prMs <= 200) {
        error = QStringLiteral("--av-block 1 needs --pr over 200");
        return false;
    }
    return true;
}

bool readValues(const ValueReader& in, SimOptions& o, QString& error)
{
    if (!in.path("link", o.linkPath) || !in.number("seconds", o.seconds, 0, 86400))
        return false;
    if (in.isSet("tilde"))
        o.variant = FrameVariant::Tilde;
    double axis = 0;
    if (!in.number("hr", o.ecg.heartRate, 30, 200) || !in.number("axis", axis, -180, 180) ||
        !in.number("qt", o.ecg.qtMs, 200, 700) || !in.number("st-mv", o.ecg.stMv, -2, 2) ||
        !in.number("ectopic", o.ecg.ectopicShare, 0, 1))
        return false;
    if (in.isSet("axis"))
        o.ecg.axisDeg = axis;
    if (!readRhythm(in, o, error))
        return false;
    if (in.isSet("t-axis")) {
        double tAxis = 0;
        if (!in.number("t-axis", tAxis, -180, 180))
            return false;
        o.ecg.tAxisDeg = tAxis;
    }
    if (in.isSet("st-leads")) {
        if (!parseStLeads(in.value("st-leads"), o, error))
            return false;
    } else if (o.ecg.stMv != 0.0) {
        // Without a choice of leads the ST shift goes to the precordial leads.
        o.ecg.stLeads = std::uint16_t(0x3F << leadIndex(Lead::V1));
    }
    double seed = o.ecg.seed;
    if (!in.number("seed", seed, 0, 4294967295.0))
        return false;
    if (seed != std::floor(seed)) {
        error = QStringLiteral("--seed must be a whole number");
        return false;
    }
    o.ecg.seed = std::uint32_t(seed);
    double mm = 10;
    if (!in.number("gain", mm, 5, 20))
        return false;
    if (mm != 5 && mm != 10 && mm != 20) {
        error = QStringLiteral("--gain must be 5, 10 or 20");
        return false;
    }
    o.gainIndex = mm == 5 ? 0 : mm == 10 ? 1 : 2;
    // Repeated lists add up.
    for (const QString& list : in.values("lead-off")) {
        if (!parseLeadOff(list, o, error))
            return false;
    }
    if (!in.number("drop-rate", o.dropRate, 0, 1) || !in.number("corrupt-rate", o.corruptRate, 0, 1))
        return false;
    o.noise = in.isSet("noise");
    if (!in.number("baseline-wander", o.wanderMv, 0, 3))
        return false;
    o.muscle = in.isSet("emg");
    if (in.isSet("mains")) {
        double hz = 0;
        if (!in.number("mains", hz, 50, 60))
            return false;
        if (hz != 50 && hz != 60) {
            error = QStringLiteral("--mains must be 50 or 60");
            return false;
        }
        o.mainsHz = int(hz);
    }
    o.silent = in.isSet("silent");
    return in.path("raw-out", o.rawOut) && in.path("truth", o.truthPath);
}

} // namespace

bool parseSimOptions(const QStringList& args, SimOptions& o, QString& error)
{
    QCommandLineParser parser;
    describeOptions(parser);
    if (!parser.parse(QStringList{QStringLiteral("quorvex-devsim")} + args)) {
        error = structuralError(args, parser);
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unknown option '%1' (see --help)").arg(parser.positionalArguments().first());
        return false;
    }
    o.help = parser.isSet(QStringLiteral("help"));
    const ValueReader in(parser, error);
    if (!readValues(in, o, error))
        return false;
    if (o.help)
        return true;

    const std::string problem = EcgModel::checkSettings(o.ecg);
    if (!problem.empty()) {
        error = QString::fromStdString(problem);
        return false;
    }
    if (!o.rawOut.isEmpty() && (!in.isSet("seconds") || o.seconds <= 0)) {
        error = QStringLiteral("--raw-out needs --seconds N");
        return false;
    }
    if (!o.truthPath.isEmpty() && (!in.isSet("seconds") || o.seconds <= 0)) {
        error = QStringLiteral("--truth needs --seconds N");
        return false;
    }
    if (!o.rawOut.isEmpty() && !o.linkPath.isEmpty()) {
        error = QStringLiteral("--raw-out writes a file; --link is for the terminal");
        return false;
    }
    return true;
}

QString simHelpText()
{
    QCommandLineParser parser;
    describeOptions(parser);
    // The parser names the program after how it was started; the usage line names it plainly.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(QLatin1Char('\n')));
    return QStringLiteral("Usage: quorvex-devsim [options]\n") + text + QString::fromLatin1(kExamples);
}

} // namespace quorvex
