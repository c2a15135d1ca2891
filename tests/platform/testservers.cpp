#include "testservers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvex::testing {

namespace {

// The calling AE title is fixed. An unset or non-numeric _PORT reads as 0, and only a missing host
// makes the peer absent.
std::optional<DicomPeer> peerFromEnvironment(const char* prefix, int timeoutSeconds)
{
    const QString p = QString::fromLatin1(prefix);
    const QString host = qEnvironmentVariable(qPrintable(p + QStringLiteral("_HOST")));
    if (host.isEmpty())
        return std::nullopt;
    return DicomPeer{host, qEnvironmentVariableIntValue(qPrintable(p + QStringLiteral("_PORT"))),
                     qEnvironmentVariable(qPrintable(p + QStringLiteral("_AET"))), QStringLiteral("QUORVEX"),
                     timeoutSeconds};
}

// Binding port 0 lets the system choose a free port, and getsockname reads the chosen port back
// into the out parameter. Any failed step closes the socket and returns -1, leaving port
// unchanged.
int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

std::optional<DicomPeer> orthancPeer(int timeoutSeconds)
{
    return peerFromEnvironment("QUORVEX_TEST_ORTHANC", timeoutSeconds);
}

std::optional<DicomPeer> worklistPeer(int timeoutSeconds)
{
    return peerFromEnvironment("QUORVEX_TEST_WORKLIST", timeoutSeconds);
}

QString worklistHundredAeTitle()
{
    return qEnvironmentVariable("QUORVEX_TEST_WORKLIST_AET100");
}

// The statics outlive every test, as QCoreApplication needs its argc and argv to stay valid. An
// application is created only when none exists yet.
void ensureApplication()
{
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "network_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

std::optional<OrthancRest> OrthancRest::fromEnvironment()
{
    // An unset variable reads as 0, so any port of 0 or less means Orthanc's REST API is not
    // available.
    const int port = qEnvironmentVariableIntValue("QUORVEX_TEST_ORTHANC_HTTP_PORT");
    if (port <= 0)
        return std::nullopt;
    ensureApplication();
    OrthancRest rest;
    rest.m_port = port;
    rest.m_authorization =
        "Basic " +
        (qgetenv("QUORVEX_TEST_ORTHANC_USER") + ':' + qgetenv("QUORVEX_TEST_ORTHANC_PASSWORD")).toBase64();
    return rest;
}

// Each call builds its own manager and blocks in a nested event loop until the reply finishes. The
// 10000 ms transfer timeout turns a hung server into an error instead of a test that never ends.
QByteArray OrthancRest::request(const QString& path, const QByteArray* body) const
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)));
    request.setRawHeader("Authorization", m_authorization);
    request.setTransferTimeout(10000);
    QNetworkReply* reply = body ? manager.post(request, *body) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    QByteArray out;
    if (reply->error() == QNetworkReply::NoError) {
        out = reply->readAll();
        // readAll can give a null array for an empty body. A non-null empty array keeps an empty
        // success distinct from a failure, which returns null.
        if (out.isNull())
            out = QByteArray("");
    } else {
        // ADD_FAILURE marks the calling test failed but lets it continue, so callers still receive
        // the null result.
        ADD_FAILURE() << "Orthanc " << path.toStdString() << ": " << reply->errorString().toStdString();
    }
    reply->deleteLater();
    return out;
}

QByteArray OrthancRest::get(const QString& path) const
{
    return request(path, nullptr);
}

QByteArray OrthancRest::post(const QString& path, const QByteArray& body) const
{
    return request(path, &body);
}

QString OrthancRest::instanceId(const QString& sopInstanceUid) const
{
    // Orthanc's lookup takes the UID as the raw request body and answers with a JSON array of
    // matches. Only a match of type Instance is used, and a failed request parses to an empty
    // array.
    const QJsonArray found =
        QJsonDocument::fromJson(post(QStringLiteral("/tools/lookup"), sopInstanceUid.toLatin1())).array();
    for (const QJsonValue v : found)
        if (v[QLatin1String("Type")].toString() == QLatin1String("Instance"))
            return v[QLatin1String("ID")].toString();
    return {};
}

BrokenServer::BrokenServer(Behaviour behaviour) : m_behaviour(behaviour)
{
    // When the listener cannot be opened, no thread starts and port() stays 0.
    m_listener = listenOnLoopback(m_port);
    if (m_listener >= 0)
        m_thread = std::thread([this] { serve(); });
}

BrokenServer::~BrokenServer()
{
    // serve polls with a 50 ms timeout, so the thread sees the stop flag within about that time.
    // Connections are closed only after the join, because the thread appends to m_connections.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (const int fd : m_connections)
        ::close(fd);
    if (m_listener >= 0)
        ::close(m_listener);
}

void BrokenServer::serve()
{
    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // Accepting only after poll reports a connection keeps the loop from blocking in accept,
        // so m_stop is checked at least every 50 ms.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        switch (m_behaviour) {
        case Behaviour::Silent:
            // The connection stays open with no answer, so the client waits until its own timeout.
            m_connections.push_back(fd);
            break;
        case Behaviour::ClosesAtOnce:
            ::close(fd);
            break;
        case Behaviour::AnswersGarbage: {
            // The size minus one leaves out the string's terminating zero byte.
            static const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            (void)!::write(fd, answer, sizeof(answer) - 1);
            m_connections.push_back(fd);
            break;
        }
        }
    }
}

int closedPort()
{
    int port = 0;
    // The port was free a moment ago and nothing listens on it once it is closed, so a connection
    // attempt is refused; another process could still take it in the meantime.
    const int fd = listenOnLoopback(port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace quorvex::testing
