#pragma once

#include "platform/dicompeer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace quorvex::testing {

// The servers that scripts/services/*.sh start for the network tests, found through the
// environment they export; nothing when they are not running.
std::optional<DicomPeer> orthancPeer(int timeoutSeconds = 10);
std::optional<DicomPeer> worklistPeer(int timeoutSeconds = 10);
// The worklist server's called AE title with 100 generated orders.
QString worklistHundredAeTitle();
// A QCoreApplication for the tests that need an event loop.
void ensureApplication();

// Orthanc's REST API, with the user and password of the test run.
class OrthancRest
{
public:
    static std::optional<OrthancRest> fromEnvironment();

    // The response's body; null when the request failed (the reason goes to the test's log).
    QByteArray get(const QString& path) const;
    QByteArray post(const QString& path, const QByteArray& body) const;
    QJsonDocument getJson(const QString& path) const { return QJsonDocument::fromJson(get(path)); }
    // Orthanc's identifier of the instance with this SOP Instance UID; empty when it holds none.
    QString instanceId(const QString& sopInstanceUid) const;

private:
    QByteArray request(const QString& path, const QByteArray* body) const;

    int m_port = 0;
    QByteArray m_authorization;
};

// A TCP server on a loopback port that is no DICOM application: it accepts and then stays silent,
// closes the connection at once, or answers bytes that are not DICOM.
class BrokenServer
{
public:
    enum class Behaviour
    {
        Silent,
        ClosesAtOnce,
        AnswersGarbage
    };

    explicit BrokenServer(Behaviour behaviour);
    ~BrokenServer();
    BrokenServer(const BrokenServer&) = delete;
    BrokenServer& operator=(const BrokenServer&) = delete;

    int port() const { return m_port; }

private:
    void serve();

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop = false;
    std::vector<int> m_connections;
    std::thread m_thread;
};

// A loopback port on which nothing listens.
int closedPort();

} // namespace quorvex::testing
