// quorvex-devsim: a simulated acquisition device, so the program can run without hardware.

#include "devicesimulator.h"
#include "pseudoterminal.h"
#include "simoptions.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

using quorvex::DeviceSimulator;
using quorvex::FrameEncoder;
using quorvex::SimOptions;
using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t g_quit = 0;

void onSignal(int)
{
    g_quit = 1;
}

void printError(const QString& message)
{
    std::fprintf(stderr, "quorvex-devsim: %s\n", message.toLocal8Bit().constData());
}

// Where the waves of every complete beat of the run lie, when asked for.
int writeTruth(const SimOptions& options, const DeviceSimulator& sim)
{
    if (options.truthPath.isEmpty())
        return 0;
    QFile file(options.truthPath);
    const QByteArray csv = sim.truthCsv();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size() ||
        !file.flush()) {
        printError(QStringLiteral("cannot write %1: %2").arg(options.truthPath, file.errorString()));
        return 1;
    }
    return 0;
}

// N seconds of stream into a file, as fast as possible.
int writeRawFile(const SimOptions& options)
{
    QFile file(options.rawOut);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        printError(QStringLiteral("cannot write %1: %2").arg(options.rawOut, file.errorString()));
        return 1;
    }
    DeviceSimulator sim(options);
    if (!options.truthPath.isEmpty())
        sim.recordTruth();
    const long long frames = options.silent ? 0 : std::llround(options.seconds * quorvex::kSamplesPerSecond);
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    for (long long i = 0; i < frames; ++i) {
        const std::size_t n = sim.nextFrame(frame);
        if (n && file.write(reinterpret_cast<const char*>(frame), qint64(n)) != qint64(n)) {
            printError(QStringLiteral("cannot write %1: %2").arg(options.rawOut, file.errorString()));
            return 1;
        }
    }
    if (!file.flush()) {
        printError(QStringLiteral("cannot write %1: %2").arg(options.rawOut, file.errorString()));
        return 1;
    }
    return writeTruth(options, sim);
}

// Sends what fits; a program that does not read loses the rest, as on a real port.
void sendBytes(int fd, const std::uint8_t* bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, bytes, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        n -= std::size_t(written);
    }
}

int runTerminal(const SimOptions& options)
{
    quorvex::PseudoTerminal terminal;
    QString error;
    if (!terminal.open(error)) {
        printError(error);
        return 1;
    }
    if (!options.linkPath.isEmpty() && !terminal.link(options.linkPath, error)) {
        printError(error);
        return 1;
    }

    struct sigaction action
    {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", terminal.slavePath().toLocal8Bit().constData());
    std::fflush(stdout);

    DeviceSimulator sim(options);
    if (!options.truthPath.isEmpty())
        sim.recordTruth();
    const int fd = terminal.masterFd();
    const Clock::time_point started = Clock::now();
    const Clock::time_point deadline = options.seconds > 0
                                           ? started + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(options.seconds))
                                           : Clock::time_point::max();
    // Frame k of a run is due at runStart + k/240 s, so late wake-ups do not add up to drift.
    Clock::time_point runStart = started;
    long long frameIndex = 0;
    auto dueTime = [&](long long k) {
        return runStart + std::chrono::nanoseconds(k * 1'000'000'000LL / quorvex::kSamplesPerSecond);
    };

    std::uint8_t input[512];
    std::uint8_t frame[FrameEncoder::kMaxFrameBytes];
    while (!g_quit) {
        Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        Clock::time_point wakeUp = std::min(deadline, now + std::chrono::milliseconds(200));
        if (sim.streaming())
            wakeUp = std::min(wakeUp, dueTime(frameIndex));
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(Clock::duration::zero(), wakeUp - now));
        timespec timeout{time_t(wait.count() / 1'000'000'000LL), long(wait.count() % 1'000'000'000LL)};
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::ppoll(&pfd, 1, &timeout, nullptr);
        if (ready < 0 && errno != EINTR) {
            printError(QStringLiteral("poll failed"));
            return 1;
        }
        if (ready > 0 && (pfd.revents & POLLIN)) {
            const ssize_t n = ::read(fd, input, sizeof input);
            if (n > 0) {
                const bool wasStreaming = sim.streaming();
                sim.receive(input, std::size_t(n));
                if (sim.replySize()) {
                    sendBytes(fd, sim.reply(), sim.replySize());
                    sim.clearReply();
                }
                if (!wasStreaming && sim.streaming()) {
                    runStart = Clock::now();
                    frameIndex = 0;
                }
            }
        }
        if (!sim.streaming())
            continue;
        now = Clock::now();
        while (dueTime(frameIndex) <= now) {
            const std::size_t n = sim.nextFrame(frame);
            if (n)
                sendBytes(fd, frame, n);
            ++frameIndex;
            // After a long stall (the machine suspended) start afresh instead of bursting.
            if (now - dueTime(frameIndex) > std::chrono::seconds(1)) {
                runStart = now;
                frameIndex = 0;
                break;
            }
        }
    }
    return writeTruth(options, sim);
}

} // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    SimOptions options;
    QString error;
    if (!quorvex::parseSimOptions(args, options, error)) {
        printError(error);
        return 2;
    }
    if (options.help) {
        std::fputs(quorvex::simHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!options.rawOut.isEmpty())
        return writeRawFile(options);
    return runTerminal(options);
}
