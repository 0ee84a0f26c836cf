#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

class QSslSocket;

// Requests to the local service exactly as a test writes them, bypassing the client library:
// for what the client never sends (broken bodies, wrong types, foreign tokens) and for
// reading status codes. The TLS peer is still verified against the trusted CA.

struct RawReply
{
    int status = 0; // 0 when no HTTP answer arrived in time
    QByteArray contentType;
    QByteArray body;
    QJsonObject json; // empty when the body is not a JSON object
    QByteArray head;  // status line and header lines; only RawConnection keeps them

    QString errorMessage() const;
};

enum class AddressForm { Path, Script };
Q_DECLARE_METATYPE(AddressForm) // a column type of data-driven tests

// The address of a route on the service that AppSettings points at, in either form.
QString serviceAddress(AddressForm form, const QString &route);

RawReply raw(const QByteArray &method, const QString &url, const QByteArray &body = {},
             const QByteArray &token = {});

QByteArray compactJson(const QJsonObject &object);

// The "id" of each record in a raw reply's list, in order.
QList<qint64> idsOf(const QJsonArray &records);

// One TLS connection to the service that AppSettings points at, written and read as bytes:
// for what no HTTP client sends (oversize header blocks, a body that never comes, a stall)
// and for many requests in flight at once. The peer is verified as for raw().
class RawConnection
{
public:
    RawConnection();
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    // Connects and, unless told otherwise, completes the TLS handshake; false when that does
    // not happen within limitMs.
    bool open(bool handshake = true, int limitMs = 10000);
    // Writes and waits until the bytes have left; false once the connection is gone.
    bool send(const QByteArray &bytes, int limitMs = 10000);
    // The next whole answer (read by its Content-Length), waiting at most limitMs; status 0
    // when none came.
    RawReply next(int limitMs = 30000);
    // The next whole answer if it has already arrived; the event loop reads for the socket.
    std::optional<RawReply> take();
    // Waits until the service closes the connection; false when it is still open after limitMs.
    // What arrived before the close stays readable through next() and received().
    bool waitForClosed(int limitMs);
    bool isOpen() const;
    // Everything that arrived and was not taken as an answer yet.
    QByteArray received();

private:
    void readAvailable();
    std::optional<RawReply> parse();

    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
};

// A request as a test writes it: request line, Host, the extra header lines, and the body
// with its Content-Length (none when body is empty and no Content-Length or
// Transfer-Encoding is among the extra lines).
QByteArray httpRequest(const QByteArray &method, const QString &route, const QByteArray &body = {},
                       const QByteArray &token = {}, const QByteArrayList &extraHeaders = {});
