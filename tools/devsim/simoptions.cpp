#include "simoptions.h"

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

} // namespace

bool parseSimOptions(const QStringList& args, SimOptions& o, QString& error)
{
    bool stLeadsGiven = false;
    bool secondsGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        QString name = args[i];
        QString value;
        bool hasValue = false;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        auto flag = [&](bool& target) {
            if (hasValue) {
                error = QStringLiteral("%1 takes no value").arg(name);
                return false;
            }
            target = true;
            return true;
        };
        auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            value = args[++i];
            return true;
        };
        auto number = [&](double& target, double low, double high) {
            if (!takeValue())
                return false;
            double v = 0;
            if (!toNumber(value, v) || v < low || v > high) {
                error = QStringLiteral("%1: '%2' is not a number from %3 to %4")
                            .arg(name, value)
                            .arg(low)
                            .arg(high);
                return false;
            }
            target = v;
            return true;
        };

        bool ok = true;
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            ok = flag(o.help);
        } else if (name == QLatin1String("--tilde")) {
            bool tilde = false;
            ok = flag(tilde);
            o.variant = FrameVariant::Tilde;
        } else if (name == QLatin1String("--silent")) {
            ok = flag(o.silent);
        } else if (name == QLatin1String("--noise")) {
            ok = flag(o.ecg.noise);
        } else if (name == QLatin1String("--link")) {
            ok = takeValue();
            o.linkPath = value;
            if (ok && value.isEmpty()) {
                error = QStringLiteral("--link needs a path");
                ok = false;
            }
        } else if (name == QLatin1String("--raw-out")) {
            ok = takeValue();
            o.rawOut = value;
            if (ok && value.isEmpty()) {
                error = QStringLiteral("--raw-out needs a path");
                ok = false;
            }
        } else if (name == QLatin1String("--hr")) {
            ok = number(o.ecg.heartRate, 30, 200);
        } else if (name == QLatin1String("--axis")) {
            ok = number(o.ecg.axisDeg, -180, 180);
        } else if (name == QLatin1String("--qt")) {
            ok = number(o.ecg.qtMs, 200, 700);
        } else if (name == QLatin1String("--st-mv")) {
            ok = number(o.ecg.stMv, -2, 2);
        } else if (name == QLatin1String("--st-leads")) {
            ok = takeValue() && parseStLeads(value, o, error);
            stLeadsGiven = true;
        } else if (name == QLatin1String("--seed")) {
            double seed = 0;
            ok = number(seed, 0, 4294967295.0);
            if (ok && seed != std::floor(seed)) {
                error = QStringLiteral("--seed must be a whole number");
                ok = false;
            }
            o.ecg.seed = std::uint32_t(seed);
        } else if (name == QLatin1String("--gain")) {
            double mm = 0;
            ok = number(mm, 5, 20);
            if (ok && mm != 5 && mm != 10 && mm != 20) {
                error = QStringLiteral("--gain must be 5, 10 or 20");
                ok = false;
            }
            o.gainIndex = mm == 5 ? 0 : mm == 10 ? 1 : 2;
        } else if (name == QLatin1String("--lead-off")) {
            ok = takeValue() && parseLeadOff(value, o, error);
        } else if (name == QLatin1String("--drop-rate")) {
            ok = number(o.dropRate, 0, 1);
        } else if (name == QLatin1String("--corrupt-rate")) {
            ok = number(o.corruptRate, 0, 1);
        } else if (name == QLatin1String("--seconds")) {
            ok = number(o.seconds, 0, 86400);
            secondsGiven = true;
        } else {
            error = QStringLiteral("unknown option '%1' (see --help)").arg(args[i]);
            ok = false;
        }
        if (!ok)
            return false;
    }
    if (o.help)
        return true;

    // Without a choice of leads the ST shift goes to the precordial leads.
    if (o.ecg.stMv != 0.0 && !stLeadsGiven)
        o.ecg.stLeads = std::uint16_t(0x3F << leadIndex(Lead::V1));
    const std::string problem = EcgModel::checkSettings(o.ecg);
    if (!problem.empty()) {
        error = QString::fromStdString(problem);
        return false;
    }
    if (!o.rawOut.isEmpty() && (!secondsGiven || o.seconds <= 0)) {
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
    return QStringLiteral(
        "usage: quorvex-devsim [OPTIONS]\n"
        "\n"
        "A simulated ECG acquisition device on a pseudo-terminal. It prints the terminal's path,\n"
        "answers the start command ESC 'V' 1 '0' with the identification \"AND ECG12 FW 2.1 N0042\"\n"
        "(ended by a zero byte) and then sends 240 frames per second until ESC 'V' 0 '0'. It obeys\n"
        "ESC 'G' g '0' (gain 0 = 5, 1 = 10, 2 = 20 mm/mV) and ESC 'F' f '0' (filters; the filter\n"
        "bit is reported while any of bits 0..2 is set) and reports both in its status bytes.\n"
        "\n"
        "Terminal:\n"
        "  --link PATH        also make PATH a symbolic link to the terminal (an existing link is\n"
        "                     replaced; the link is removed at exit)\n"
        "  --seconds N        stop after N seconds (default: run until interrupted)\n"
        "  --tilde            the '~' frame variant with escaping (default: the ':' variant)\n"
        "\n"
        "Signal (a synthetic 12-lead ECG from a dynamical heart-vector model):\n"
        "  --hr BPM           mean heart rate, 30..200 (default 72), with natural variability\n"
        "  --axis DEG         frontal QRS axis, -180..180 (default 60)\n"
        "  --qt MS            QT interval, 200..700 (default: QTc 400 ms at the heart rate)\n"
        "  --st-mv MV         ST shift in mV, -2..2 (default 0)\n"
        "  --st-leads LIST    leads with the ST shift, from D1, D2, V1..V6 (default V1..V6);\n"
        "                     D3, aVR, aVL and aVF follow from D1 and D2\n"
        "  --noise            baseline wander and a little noise\n"
        "  --seed N           seed of the variability and noise (default 1); the same seed and\n"
        "                     options give the same stream\n"
        "  --gain MM          gain before any gain command: 5, 10 or 20 mm/mV (default 10)\n"
        "\n"
        "Faults:\n"
        "  --lead-off LIST    electrodes without contact, from RA, LA, LL, V1..V6\n"
        "  --drop-rate P      share of frames never sent, 0..1\n"
        "  --corrupt-rate P   share of frames sent with a wrong checksum, 0..1\n"
        "  --silent           never answer nor send anything\n"
        "\n"
        "File output:\n"
        "  --raw-out FILE     with --seconds N: write N seconds of stream to FILE as fast as\n"
        "                     possible, as if started, without the identification text\n"
        "\n"
        "  --help             this text\n"
        "\n"
        "Example: quorvex-devsim --link /tmp/quorvex-ecg --hr 80 --noise\n"
        "         quorvex-devsim --seconds 10 --raw-out stream.bin && quorvex-cli decode stream.bin\n");
}

} // namespace quorvex
