#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "certificate_factory.h"

class QSslServer;

struct TestRequest
{
    QByteArray method;
    QByteArray target; // path and query exactly as sent, nothing decoded or normalised
    QMap<QByteArray, QByteArray> headers; // names lower-cased; repeated names joined with ", "
    QByteArray body;
};

struct TestResponse
{
    enum class Action {
        Respond,
        Silent, // never answer; the connection stays open and ignores anything else on it
        Close,  // drop the connection without an answer
        Reset,  // abort the connection at once, as a crashed peer would
    };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Length is always computed by the server
    QByteArray body;
    Action action = Action::Respond;
    int delayMs = 0; // answer (or close) only after this long

    static TestResponse json(int status, QByteArray body);
    // An empty contentType sends no Content-Type header at all.
    static TestResponse raw(int status, QByteArray contentType, QByteArray body);
    // What a web server says for a path it has no route for: 404 with an HTML page.
    static TestResponse routeNotFoundHtml();
};

// An HTTPS/1.1 server on 127.0.0.1 for tests, answering whatever the handler decides.
// Connections are kept alive and requests on one connection are answered in order.
// Clients verify it for real: trust caFile() and connect to https://host().
class TlsTestServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<TestResponse(const TestRequest &)>;

    explicit TlsTestServer(QObject *parent = nullptr);
    ~TlsTestServer() override; // closes every connection

    bool isListening() const;
    quint16 port() const;
    QString host() const;   // "127.0.0.1:PORT"
    QString caFile() const; // CA certificate PEM; the file lives as long as the server
    const TlsIdentity &identity() const { return m_identity; }

    void setHandler(Handler handler); // an empty handler restores the default 404
    QList<TestRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    int handshakes() const { return m_handshakes; } // completed TLS handshakes = connections served

    // While held, every answer (or close, or silence) waits until the test lets them go: what a
    // client shows while its request is out can be checked for as long as it takes.
    void holdAnswers();
    void releaseAnswers(); // the waiting ones go out in order, later ones at once

    qsizetype openConnections() const;

private:
    class Connection;

    void acceptPending();
    TestResponse handle(const TestRequest &request);

    TlsIdentity m_identity;
    QTemporaryDir m_caDir;
    QString m_caFile;
    std::unique_ptr<QSslServer> m_server;
    Handler m_handler;
    QList<TestRequest> m_requests;
    int m_handshakes = 0;
    bool m_holding = false;
    QList<Connection *> m_connections;
};
