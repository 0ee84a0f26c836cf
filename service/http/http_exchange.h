#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// One request as the network thread hands it to the routes: only what they read.
struct HttpRequest
{
    QByteArray method; // as sent: "GET", "POST", ...
    QByteArray target; // "/api/v1/dm/threads?x=1", still percent-encoded
    QByteArray authorization;
    QByteArray body;
};

// What goes back: always a JSON body. Content-Type, Cache-Control, Content-Length and
// Connection are the network layer's to add.
struct HttpAnswer
{
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers; // extra ones: Allow, Retry-After

    // {"error":{"message":…}} with this status; the client shows the message as it is.
    static HttpAnswer refusal(int status, const QString &message);
};
