#include "acquisition/capturepipeline.h"
#include "commandline.h"
#include "commands.h"

#include <QFile>

namespace quorvex::cli {

// Runs a raw device byte stream through the capture store as acquisition does (every byte into
// the history ring), then rebuilds the recording from the history and prints it as CSV; how much
// of the stream arrived whole goes to standard error.
int decodeCommand(CommandLine& line)
{
    addTildeOption(line);
    line.addArgument(QStringLiteral("FILE"), QStringLiteral("The bytes received from the device."));
    if (!line.parse(1, 1))
        return line.exitStatus();
    const bool tilde = line.isSet(QLatin1String(kTildeOption));
    const QString path = line.arguments().front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return 1;
    }

    CapturePipeline capture;
    capture.decoder().setVariant(tilde ? FrameVariant::Tilde : FrameVariant::Colon);
    capture.beginRecording();
    char block[CapturePipeline::kFeedBlock];
    qint64 n;
    while ((n = file.read(block, sizeof block)) > 0)
        capture.feed(reinterpret_cast<const std::uint8_t*>(block), std::size_t(n));
    capture.finishRecording();
    const LeadSamples& samples = capture.samples();

    QByteArray out = "D1,D2,D3,aVR,aVL,aVF,V1,V2,V3,V4,V5,V6\n";
    out.reserve(out.size() + samples.count() * 12 * 5);
    for (int i = 0; i < samples.count(); ++i) {
        for (int k = 0; k < kLeadCount; ++k) {
            if (k)
                out += ',';
            out += QByteArray::number(samples.sample(k, i));
        }
        out += '\n';
    }
    printOut(out);
    const CaptureIntegrity& received = samples.integrity();
    printError(QStringLiteral("frames received: %1\n"
                              "frames dropped (wrong checksum or cut short): %2\n"
                              "bytes lost to receive-ring overflow: %3")
                   .arg(received.framesReceived)
                   .arg(received.framesDropped)
                   .arg(received.bytesLost));
    return 0;
}

} // namespace quorvex::cli
