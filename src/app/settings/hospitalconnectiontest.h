#pragma once

#include "app/settings/hospitalservers.h"
#include "platform/networkfailure.h"

#include <QObject>

#include <optional>

namespace quorvex {

class DicomNetworkRunner;

// How a connection test ended: the server, the values it was asked with, and its answer.
struct ConnectionTestOutcome
{
    HospitalServer server = HospitalServer::Pacs;
    DicomPeer peer;
    Result<NetworkFailure> result;
};

// "Testar conexão": asks one of the hospital's servers whether it answers (C-ECHO), with the values
// as typed, before they are saved. The call runs on the runner's worker thread, so the window's
// thread goes on and shows that the test is under way; the answer comes within the timeout typed.
// One test at a time.
class HospitalConnectionTest : public QObject
{
    Q_OBJECT

public:
    explicit HospitalConnectionTest(DicomNetworkRunner& runner, QObject* parent = nullptr);

    // Starts the test of `server` with `typed`. When one of the values it needs cannot be used,
    // nothing is asked and that value is returned. While a test runs, another is not started.
    [[nodiscard]] std::optional<InvalidField> start(HospitalServer server, const HospitalServers& typed);
    bool running() const { return m_running; }

Q_SIGNALS:
    void runningChanged(bool running);
    void finished(const ConnectionTestOutcome& outcome);

private:
    DicomNetworkRunner& m_runner;
    bool m_running = false;
};

// What the user reads: the test under way (with how long it may take), and how it ended, the
// failure said by its reason.
QString connectionTestRunningText(HospitalServer server, const DicomPeer& peer);
QString connectionTestText(const ConnectionTestOutcome& outcome);

} // namespace quorvex
