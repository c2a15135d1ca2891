#include "simoptions.h"

#include <QCommandLineParser>

#include <cmath>

namespace quorvex {

namespace {

struct ElectrodeBit
{
    const char* name;
    bool inStatusB;
    std::uint8_t bit;
};

constexpr ElectrodeBit kElectrodes[] = {
    {"RA", false, 0x40}, {"LA", false, 0x20}, {"LL", false, 0x10}, {"V1", false, 0x08}, {"V2", false, 0x04},
    {"V3", false, 0x02}, {"V4", false, 0x01}, {"V5", true, 0x80},  {"V6", true, 0x40},
};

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
    {"hr", "BPM", "Mean heart rate, 30..200 (default 72), with natural variability."},
    {"axis", "DEG", "Frontal QRS axis, -180..180 (default 60)."},
    {"qt", "MS", "QT interval, 200..700 (default: QTc 400 ms at the heart rate)."},
    {"st-mv", "MV", "ST shift in mV, -2..2 (default 0)."},
    {"st-leads", "LIST",
     "Leads with the ST shift, from D1, D2, V1..V6 (default V1..V6); D3, aVR, aVL and aVF follow from "
     "D1 and D2."},
    {"noise", "", "Baseline wander and a little noise."},
    {"seed", "N",
     "Seed of the variability and noise (default 1); the same seed and options give the same stream."},
    {"gain", "MM", "Gain before any gain command: 5, 10 or 20 mm/mV (default 10)."},
    {"lead-off", "LIST", "Electrodes without contact, from RA, LA, LL, V1..V6."},
    {"drop-rate", "P", "Share of frames never sent, 0..1."},
    {"corrupt-rate", "P", "Share of frames sent with a wrong checksum, 0..1."},
    {"silent", "", "Never answer nor send anything."},
    {"raw-out", "FILE",
     "With --seconds N: write N seconds of stream to FILE as fast as possible, as if started, without the "
     "identification text."},
};

constexpr const char* kDescription =
    "A simulated ECG acquisition device on a pseudo-terminal. It prints the terminal's path, answers\n"
    "the start command ESC 'V' 1 '0' with the identification \"AND ECG12 FW 2.1 N0042\" (ended by a\n"
    "zero byte) and then sends 240 frames per second until ESC 'V' 0 '0'. It obeys ESC 'G' g '0'\n"
    "(gain 0 = 5, 1 = 10, 2 = 20 mm/mV) and ESC 'F' f '0' (filters; the filter bit is reported while\n"
    "any of bits 0..2 is set) and reports both in its status bytes.";

constexpr const char* kExamples =
    "\nExamples:\n"
    "  quorvex-devsim --link /tmp/quorvex-ecg --hr 80 --noise\n"
    "  quorvex-devsim --seconds 10 --raw-out stream.bin && quorvex-cli decode stream.bin\n";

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
        for (const ElectrodeBit& e : kElectrodes) {
            if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
                (e.inStatusB ? o.leadOffB : o.leadOffA) |= e.bit;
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

bool readValues(const ValueReader& in, SimOptions& o, QString& error)
{
    if (!in.path("link", o.linkPath) || !in.number("seconds", o.seconds, 0, 86400))
        return false;
    if (in.isSet("tilde"))
        o.variant = FrameVariant::Tilde;
    if (!in.number("hr", o.ecg.heartRate, 30, 200) || !in.number("axis", o.ecg.axisDeg, -180, 180) ||
        !in.number("qt", o.ecg.qtMs, 200, 700) || !in.number("st-mv", o.ecg.stMv, -2, 2))
        return false;
    if (in.isSet("st-leads")) {
        if (!parseStLeads(in.value("st-leads"), o, error))
            return false;
    } else if (o.ecg.stMv != 0.0) {
        // Without a choice of leads the ST shift goes to the precordial leads.
        o.ecg.stLeads = std::uint16_t(0x3F << leadIndex(Lead::V1));
    }
    o.ecg.noise = in.isSet("noise");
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
    o.silent = in.isSet("silent");
    return in.path("raw-out", o.rawOut);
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
