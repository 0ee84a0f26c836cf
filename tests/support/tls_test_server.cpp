/*
 * Runs a small HTTP/1.1 server over TLS on loopback, with answers chosen by a test's handler. An
 * accepted socket becomes a Connection, which gathers bytes in its buffer, has parseRequest cut
 * requests off the front, records them in the server and passes the handler's answer through
 * dispatch, carryOut and write. Three flags in the Connection stop that loop while an answer is
 * pending, after a silent one and once closing has begun. The server's holding flag parks answers
 * in dispatch until releaseAnswers sends them on. Everything is driven by signals and timers, so a
 * running event loop is needed.
 */
#include "tls_test_server.h"

#include <QDebug>
#include <QHostAddress>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Far beyond anything a test sends; only there so a broken client cannot grow the buffer forever.
constexpr qsizetype maxHeaderBytes = 64 * 1024;

// Also supplies the plain-text body for malformed requests. A status outside the table falls back
// by range: 418 gives "Client Error", 599 gives "Server Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Content Too Large";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    }
    // Clients must not depend on the phrase, so a class-wide one is enough for the rest.
    if (status >= 200 && status < 300) return "Success";
    if (status >= 300 && status < 400) return "Redirection";
    if (status >= 400 && status < 500) return "Client Error";
    return "Server Error";
}

// Compares whole list items, ignoring case and surrounding blanks: "keep-alive, Close" contains
// the token "close", while "closed" does not.
bool hasToken(const QByteArray &headerValue, const QByteArray &token)
{
    const QList<QByteArray> parts = headerValue.split(',');
    for (const QByteArray &part : parts) {
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The request and keepAlive count only when the outcome is Complete, errorStatus only when it is
// Malformed.
struct Parsed
{
    enum class Outcome { Incomplete, Complete, Malformed } outcome = Outcome::Incomplete;
    TestRequest request;
    bool keepAlive = true;
    int errorStatus = 400;
};

// Takes one request off the front of buffer if it is all there.
Parsed parseRequest(QByteArray &buffer)
{
    Parsed result;
    // A stray CRLF between requests is allowed and ignored.
    while (buffer.startsWith("\r\n"))
        buffer.remove(0, 2);

    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        // Checked only while the blank line ending the head is missing, so a large body does not
        // count against the limit.
        if (buffer.size() > maxHeaderBytes) {
            result.outcome = Parsed::Outcome::Malformed;
            result.errorStatus = 431;
        }
        // The head received so far stays in the buffer; the next call starts over from its first
        // byte with more data behind it.
        return result;
    }

    const auto malformed = [&result](int status = 400) {
        result.outcome = Parsed::Outcome::Malformed;
        result.errorStatus = status;
        return result;
    };

    // Splitting at LF leaves a CR on each header line but the last, whose CRLF belongs to the
    // terminator and was cut off by left(). That is why the CR is removed conditionally below.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Splitting at single spaces makes the check strict: two spaces in a row produce an empty
    // fourth part, and the request is answered with 400.
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty()
        || !requestLine[2].startsWith("HTTP/1."))
        return malformed();

    TestRequest &request = result.request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        const qsizetype colon = line.indexOf(':');
        // Rejects a line without a colon (-1) as well as one with an empty name (0).
        if (colon <= 0)
            return malformed();
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        auto it = request.headers.find(name);
        if (it == request.headers.end())
            request.headers.insert(name, value);
        else
            *it += ", " + value;
    }

    if (request.headers.contains("transfer-encoding"))
        return malformed(501); // no test client uploads chunked

    // Without the header the body is taken as empty, so the request is complete as soon as its
    // head is.
    qint64 contentLength = 0;
    if (const auto it = request.headers.constFind("content-length"); it != request.headers.cend()) {
        bool ok = false;
        // A repeated Content-Length was joined above, so "5, 5" does not convert and ends in 400.
        contentLength = it->toLongLong(&ok);
        if (!ok || contentLength < 0)
            return malformed();
    }
    // Skips the four bytes of the blank-line terminator. With headEnd at 60 and a Content-Length
    // of 5, the body starts at 64 and the request is complete once 69 bytes are there.
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < contentLength)
        return result; // body still on its way

    request.body = buffer.mid(bodyStart, qsizetype(contentLength));
    // Removes exactly this request. Anything behind it is the start of the next one, which the
    // loop in Connection::process parses in turn.
    buffer.remove(0, bodyStart + qsizetype(contentLength));

    const QByteArray connection = request.headers.value("connection");
    // HTTP/1.0 closes unless the client asks for keep-alive; later 1.x versions stay open unless
    // it asks for close.
    result.keepAlive = requestLine[2] == "HTTP/1.0" ? hasToken(connection, "keep-alive")
                                                   : !hasToken(connection, "close");
    result.outcome = Parsed::Outcome::Complete;
    return result;
}

} // namespace

TestResponse TestResponse::json(int status, QByteArray body)
{
    return raw(status, "application/json; charset=utf-8", std::move(body));
}

TestResponse TestResponse::raw(int status, QByteArray contentType, QByteArray body)
{
    TestResponse response;
    response.status = status;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", std::move(contentType)});
    response.body = std::move(body);
    return response;
}

TestResponse TestResponse::routeNotFoundHtml()
{
    return raw(404, "text/html; charset=iso-8859-1",
               "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n"
               "<html><head>\n<title>404 Not Found</title>\n</head><body>\n"
               "<h1>Not Found</h1>\n"
               "<p>The requested URL was not found on this server.</p>\n"
               "</body></html>\n");
}

// One accepted, encrypted connection. Owns its socket; answers its requests strictly in order,
// so a delayed answer holds back everything behind it, as on a real HTTP/1.1 connection.
class TlsTestServer::Connection : public QObject
{
public:
    Connection(TlsTestServer *server, QSslSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        // Takes the socket over from the QSslServer, so that it lives and dies with this object.
        socket->setParent(this);
        server->m_connections.append(this);
        connect(socket, &QSslSocket::readyRead, this, &Connection::process);
        connect(socket, &QSslSocket::disconnected, this, &Connection::drop);
        // The socket may have gone down before the connects above, in which case the disconnected
        // signal has already passed and would not trigger drop().
        if (socket->state() != QAbstractSocket::ConnectedState) {
            drop();
            return;
        }
        // The request may have arrived together with the end of the handshake, before anyone
        // was listening for readyRead.
        process();
    }

    ~Connection() override
    {
        // Uses the server's list, so a Connection must be deleted while the server's members still
        // exist. Finding no entry is fine: the server's destructor empties the list first.
        m_server->m_connections.removeOne(this);
        if (m_socket) {
            // No signal may reach this half-destroyed object while the socket goes down.
            m_socket->disconnect(this);
            m_socket->abort();
        }
    }

    bool alive() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

    // The answer held back by TlsTestServer::holdAnswers goes its way.
    void release()
    {
        // Nothing is held when the connection is idle or waiting for a delay timer; the timer then
        // finishes the answer by itself.
        if (!m_held)
            return;
        // The slot is emptied first because dispatch may fill it again if holding has been
        // switched back on.
        const Held held = *std::exchange(m_held, std::nullopt);
        m_waiting = false;
        if (!alive())
            return;
        // Goes through dispatch again, so silence and delays take effect now: an answer with a
        // delay of 200 ms, released after one second, goes out about 1.2 seconds after it was
        // held.
        dispatch(held.response, held.keepAlive, held.headOnly);
        // Handles requests that arrived while the answer was held.
        process();
    }

private:
    // Stays in the server's list until actually deleted, so the server can always delete it.
    void drop() { deleteLater(); }

    // Runs for new data and again after each held or delayed answer. Bytes are read even while the
    // loop is blocked, so they wait in the buffer.
    void process()
    {
        if (!alive())
            return;
        m_buffer += m_socket->readAll();
        while (!m_waiting && !m_silent && !m_closing && alive()) {
            Parsed parsed = parseRequest(m_buffer);
            if (parsed.outcome == Parsed::Outcome::Incomplete)
                return;
            if (parsed.outcome == Parsed::Outcome::Malformed) {
                // After a malformed request there is no telling where the next one starts, so the
                // rest is discarded and the connection closes after the error. This answer
                // bypasses the handler, the request list, holding and delays.
                m_buffer.clear();
                write(TestResponse::raw(parsed.errorStatus, "text/plain", reasonPhrase(parsed.errorStatus)),
                      false, false);
                return;
            }
            // Recorded before the handler runs, so a handler that looks at requests() finds the
            // current one last.
            m_server->m_requests.append(parsed.request);
            const TestResponse response = m_server->handle(parsed.request);
            if (!alive()) // the handler may have spun an event loop
                return;
            dispatch(response, parsed.keepAlive, parsed.request.method == "HEAD");
        }
    }

    void dispatch(const TestResponse &response, bool keepAlive, bool headOnly)
    {
        // Tested before the action and the delay, so that silence and closing are held too. One
        // slot is enough, since m_waiting keeps process from taking another request.
        if (m_server->m_holding) {
            m_waiting = true;
            m_held = Held{response, keepAlive, headOnly};
            return;
        }
        if (response.action == TestResponse::Action::Silent) {
            m_silent = true;
            return;
        }
        if (response.delayMs <= 0) {
            carryOut(response, keepAlive, headOnly);
            return;
        }
        m_waiting = true;
        // The client may well be gone by then: the timer dies with this object, and the socket
        // is re-checked through its QPointer before anything is written.
        QTimer::singleShot(response.delayMs, this, [this, response, keepAlive, headOnly] {
            // Must be cleared before process() runs, or its loop would not take up the requests
            // queued behind this answer.
            m_waiting = false;
            if (!alive())
                return;
            carryOut(response, keepAlive, headOnly);
            process();
        });
    }

    void carryOut(const TestResponse &response, bool keepAlive, bool headOnly)
    {
        if (response.action == TestResponse::Action::Close) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        if (response.action == TestResponse::Action::Reset) {
            m_closing = true;
            m_socket->abort();
            drop();
            return;
        }
        write(response, keepAlive, headOnly);
    }

    void write(const TestResponse &response, bool keepAlive, bool headOnly)
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                         + reasonPhrase(response.status) + "\r\n";
        bool connectionHeaderSet = false;
        for (const auto &[name, value] : response.headers) {
            // The handler's own value is dropped in favour of the real body size, so the header
            // cannot appear twice or disagree with the body.
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                continue;
            if (name.compare("connection", Qt::CaseInsensitive) == 0) {
                connectionHeaderSet = true;
                // A handler can force the connection to close this way, but its "keep-alive" does
                // not undo a close the client asked for.
                if (hasToken(value, "close"))
                    keepAlive = false;
            }
            out += name + ": " + value + "\r\n";
        }
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        if (!connectionHeaderSet && !keepAlive)
            out += "Connection: close\r\n";
        out += "\r\n";
        // A HEAD answer still announces the length of the body it leaves out.
        if (!headOnly)
            out += response.body;
        m_socket->write(out);
        if (!keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost(); // after the answer has gone out
        }
    }

    TlsTestServer *m_server;
    QPointer<QSslSocket> m_socket;
    QByteArray m_buffer;
    struct Held
    {
        TestResponse response;
        bool keepAlive;
        bool headOnly;
    };
    std::optional<Held> m_held; // waiting for TlsTestServer::releaseAnswers
    bool m_waiting = false; // a delayed or held answer is pending
    bool m_silent = false;  // this connection never answers again
    // Once set it stays set: requests still in the buffer are not answered.
    bool m_closing = false;
};

TlsTestServer::TlsTestServer(QObject *parent)
    : QObject(parent), m_identity(CertificateFactory::create()), m_server(std::make_unique<QSslServer>())
{
    // With no usable identity the server is left created but not listening, which tests can see
    // through isListening().
    if (!m_identity.isValid())
        return;
    if (m_caDir.isValid()) {
        m_caFile = m_caDir.filePath(QStringLiteral("ca.pem"));
        // On failure caFile() is empty, but the server still starts.
        if (!CertificateFactory::writeCaFile(m_identity, m_caFile))
            m_caFile.clear();
    }

    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(m_identity.certPem, QSsl::Pem));
    // The key is read as an elliptic-curve key, so the certificate factory has to supply that
    // type.
    config.setPrivateKey(QSslKey(m_identity.keyPem, QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    // Offering h2 would be a lie: this server speaks HTTP/1.1 only.
    config.setAllowedNextProtocols({QByteArrayLiteral("http/1.1")});
    m_server->setSslConfiguration(config);

    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TlsTestServer::acceptPending);
    // Port 0 lets the system pick a free port, so servers in parallel tests do not collide; port()
    // reports the choice.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning() << "TlsTestServer: cannot listen:" << m_server->errorString();
}

TlsTestServer::~TlsTestServer()
{
    m_server->disconnect(this);
    m_server->close();
    // Each Connection removes itself from m_connections when destroyed, so the deletion walks a
    // detached list. Leaving it to QObject's child cleanup would be too late, as the members are
    // gone by then.
    const QList<Connection *> connections = std::exchange(m_connections, {});
    qDeleteAll(connections);
    // Connections still in their handshake belong to the QSslServer and go down with it.
    m_server.reset();
}

bool TlsTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 TlsTestServer::port() const
{
    return m_server->serverPort();
}

QString TlsTestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QString TlsTestServer::caFile() const
{
    return m_caFile;
}

void TlsTestServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void TlsTestServer::holdAnswers()
{
    m_holding = true;
}

void TlsTestServer::releaseAnswers()
{
    // Cleared first, because release() goes through dispatch, which would otherwise hold the same
    // answer again.
    m_holding = false;
    // A release may end a connection, which then leaves the list.
    for (const QPointer<Connection> &connection : QList<QPointer<Connection>>(m_connections.cbegin(), m_connections.cend())) {
        // The copied list uses QPointers, so a connection deleted during an earlier release reads
        // as null here.
        if (connection)
            connection->release();
    }
}

qsizetype TlsTestServer::openConnections() const
{
    // A dropped connection stays listed until its deferred deletion runs, so the list's size would
    // count too many.
    return std::count_if(m_connections.cbegin(), m_connections.cend(),
                         [](const Connection *connection) { return connection->alive(); });
}

void TlsTestServer::acceptPending()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *pending = m_server->nextPendingConnection()) {
        auto *socket = qobject_cast<QSslSocket *>(pending);
        if (!socket || !socket->isEncrypted()) {
            pending->deleteLater();
            continue;
        }
        ++m_handshakes;
        // Not leaked: it becomes a child of the server and enters the list itself. Its constructor
        // may already answer a first request.
        new Connection(this, socket);
    }
}

TestResponse TlsTestServer::handle(const TestRequest &request)
{
    return m_handler ? m_handler(request) : TestResponse::routeNotFoundHtml();
}
