#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// What a handler answers: always a JSON object, so that the client never falls back to the
// other address form for a reply that came from us.
struct ApiReply
{
    int status = 200;
    QJsonObject body;

    static ApiReply ok(QJsonObject body) { return {200, std::move(body)}; }
    static ApiReply created(QJsonObject body) { return {201, std::move(body)}; }

    QByteArray bytes() const { return QJsonDocument(body).toJson(QJsonDocument::Compact); }
};
