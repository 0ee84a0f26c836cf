#pragma once

#include <QHostAddress>

#include <chrono>
#include <functional>
#include <memory>

#include "http/http_exchange.h"

struct TlsFiles;

// The service's HTTPS transport: TLS, HTTP/1.1 with keep-alive and pipelining, on a network
// thread of its own. It decides what a client may cost before it reads it: a header block
// past its limit is refused with 431, a body announced past its limit with 413 before a byte
// of it is read, a chunked one as soon as its chunks pass the limit; either refusal closes
// the connection, so nothing that was sent after it can pass for a request. A client that
// stalls in its handshake or its request, or dribbles it, is cut off at the stall limit.
//
// Each complete request goes to the handler, called on the network thread; the handler
// passes it on to wherever requests are answered and calls Respond there, once, from any
// thread. Nothing of Boost shows in this header: the heavy includes stay in one file.
class HttpFront
{
public:
    struct Limits
    {
        qsizetype headerBytes = 16 * 1024; // request line and header fields together
        qsizetype bodyBytes = 1024 * 1024;
        // For the TLS handshake and the first request from the moment the connection is
        // taken, for each later request from its first byte to its last, and for writing an
        // answer: long enough for any honest client on a slow link.
        std::chrono::milliseconds stall{15000};
        // Between requests on a kept-alive connection (the client polls every few seconds).
        std::chrono::milliseconds idle{75000};
        int connections = 512; // open at once; more wait in the listen queue
    };

    using Respond = std::function<void(HttpAnswer)>;
    using Handler = std::function<void(HttpRequest, Respond)>;

    HttpFront(Limits limits, Handler handler);
    // Stops the network thread; answers still on their way are dropped.
    ~HttpFront();
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // Starts serving HTTPS with this identity; the bound port (the chosen one when asked for
    // 0), or 0 when the identity or the address cannot be used.
    quint16 listen(const TlsFiles &tls, const QHostAddress &address, quint16 port);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
