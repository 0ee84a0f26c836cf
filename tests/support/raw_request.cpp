/*
 * Sends hand-written HTTP requests to the service in two ways. raw() passes one request to the
 * shared network manager and waits for its reply. RawConnection keeps a socket and a receive
 * buffer: open() comes first, send() pushes bytes out, and the reading methods drain the socket
 * into the buffer, from which parse() cuts whole answers. Both ways yield a RawReply, and
 * httpRequest() builds bytes for the second.
 */
#include "raw_request.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTest>

#include <memory>

#include "foundation/app_settings.h"
#include "client/network_access.h"

QString RawReply::errorMessage() const
{
    return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

QString serviceAddress(AddressForm form, const QString &route)
{
    const QString base = QStringLiteral("https://") + AppSettings::instance().host;
    return form == AddressForm::Path ? base + QStringLiteral("/api/v1/") + route
                                     : base + QStringLiteral("/api/v1/index.php?r=") + route;
}

RawReply raw(const QByteArray &method, const QString &url, const QByteArray &body,
             const QByteArray &token)
{
    QNetworkAccessManager &network = sharedNetwork();
    QNetworkRequest request{QUrl(url)};
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    // The wait keeps the event loop running, which the reply needs to make progress. After 30
    // seconds an unfinished reply is destroyed with its unique_ptr and the result keeps status 0.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
        return {};
    RawReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body).object();
    return result;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QList<qint64> idsOf(const QJsonArray &records)
{
    QList<qint64> ids;
    for (const QJsonValue &record : records)
        ids.append(record.toObject().value(QStringLiteral("id")).toInteger());
    return ids;
}

namespace {

QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The status line has no colon before a header name, so "HTTP/1.1 200 OK" is passed over.
        // Splitting at \n leaves a \r on each line, which trimmed() takes off the value.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

RawConnection::RawConnection() : m_socket(std::make_unique<QSslSocket>()) {}

RawConnection::~RawConnection() = default;

bool RawConnection::open(bool handshake, int limitMs)
{
    const QString host = AppSettings::instance().host;
    // The host setting has to carry its port: "localhost:8443" splits into "localhost" and 8443,
    // while a host without a colon would give port 0.
    const qsizetype colon = host.lastIndexOf(u':');
    const QString name = host.left(colon);
    const quint16 port = host.mid(colon + 1).toUShort();
    if (!handshake) {
        m_socket->connectToHost(name, port);
        return m_socket->waitForConnected(limitMs);
    }
    m_socket->connectToHostEncrypted(name, port);
    return m_socket->waitForEncrypted(limitMs);
}

bool RawConnection::send(const QByteArray &bytes, int limitMs)
{
    if (!isOpen())
        return false;
    m_socket->write(bytes);
    QDeadlineTimer deadline(limitMs);
    // write() only queues the bytes. On a TLS socket they pass through two queues, plain and
    // encrypted, and both must be empty before the data has been handed on.
    while (m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0) {
        // The wait is kept at 1 ms or more, since a negative timeout would mean waiting without
        // limit. A deadline that has passed counts as failure even if the last write succeeded.
        if (!m_socket->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))
            || deadline.hasExpired())
            return false;
    }
    return isOpen();
}

RawReply RawConnection::next(int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        readAvailable();
        // The buffer is parsed before the connection is checked, so answers that arrived ahead of
        // a close are still handed out, one per call.
        if (std::optional<RawReply> reply = parse())
            return *reply;
        if (deadline.hasExpired() || !isOpen())
            return {};
        // The result is not needed: the next turn reads, parses and checks the deadline and the
        // state again.
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

std::optional<RawReply> RawConnection::take()
{
    readAvailable();
    return parse();
}

bool RawConnection::waitForClosed(int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    while (isOpen() && !deadline.hasExpired()) {
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        readAvailable();
    }
    // Picks up what came in together with the close, so that it is in the buffer for later calls.
    readAvailable();
    return !isOpen();
}

bool RawConnection::isOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QByteArray RawConnection::received()
{
    readAvailable();
    return m_buffer;
}

void RawConnection::readAvailable()
{
    m_buffer += m_socket->readAll();
}

std::optional<RawReply> RawConnection::parse()
{
    const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    RawReply reply;
    reply.head = m_buffer.left(headEnd);
    // An answer without Content-Length counts as having no body; bytes after its head then stay in
    // the buffer as the start of the next answer.
    const qsizetype length = headerValue(reply.head, "Content-Length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n". With headEnd 100 and length 20, the answer is whole
    // once 124 bytes are buffered; until then nothing is consumed.
    if (m_buffer.size() < headEnd + 4 + length)
        return std::nullopt;
    // "HTTP/1.1 431 Request Header Fields Too Large"
    reply.status = reply.head.mid(reply.head.indexOf(' ') + 1, 3).toInt();
    reply.contentType = headerValue(reply.head, "Content-Type");
    reply.body = m_buffer.mid(headEnd + 4, length);
    reply.json = QJsonDocument::fromJson(reply.body).object();
    m_buffer.remove(0, headEnd + 4 + length);
    return reply;
}

QByteArray httpRequest(const QByteArray &method, const QString &route, const QByteArray &body,
                       const QByteArray &token, const QByteArrayList &extraHeaders)
{
    QByteArray request = method + " /api/v1/" + route.toUtf8() + " HTTP/1.1\r\nHost: "
                         + AppSettings::instance().host.toLatin1() + "\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    // Set when the caller supplies its own framing line. The body is then sent as given with no
    // header added, so a test can announce a length that differs from the real one.
    bool framed = false;
    for (const QByteArray &line : extraHeaders) {
        const QByteArray lower = line.toLower();
        framed = framed || lower.startsWith("content-length:") || lower.startsWith("transfer-encoding:");
        request += line + "\r\n";
    }
    if (!framed && !body.isEmpty())
        request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + "\r\n" + body;
}
