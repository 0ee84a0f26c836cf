/*
 * Makes client library calls on behalf of a given token and picks values out of the answers. The
 * three senders differ only in the Sender they build; each goes through call(), which blocks until
 * the request has settled. The helpers for lists turn a refusal into an empty result, so a test
 * that must tell the two apart has to look at the Settled itself.
 */
#include "service_calls.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "client/api_client.h"

namespace {

// The sender is a named local on purpose: GCC 12 destroys a braced temporary written inside
// a co_await expression twice, and request() is awaited all the way down.
Settled call(const QByteArray &token, const QString &route, const ApiClient::Sender &sender)
{
    const ApiClient client(QString::fromLatin1(token));
    // The client lives until the request is over, because settle() returns only then.
    return settle(client.request(route, sender));
}

} // namespace

Settled readAs(const QByteArray &token, const QString &route)
{
    const ApiClient::Sender sender{ApiClient::Form::Read, {}};
    return call(token, route, sender);
}

Settled sendAs(const QByteArray &token, const QString &route, const QCborMap &body)
{
    const ApiClient::Sender sender{ApiClient::Form::Send, body};
    return call(token, route, sender);
}

Settled actAs(const QByteArray &token, const QString &route)
{
    const ApiClient::Sender sender{ApiClient::Form::Act, {}};
    return call(token, route, sender);
}

QByteArray registerUser(const QString &username)
{
    const Settled registered = settle(ApiClient().registerAccount(
        username + QStringLiteral("@example.com"), QStringLiteral("correct horse"), username));
    if (!registered.answer)
        qWarning("registering %s failed: %s", qPrintable(username), qPrintable(registered.failure));
    // After a refusal there is no answer, so token() is empty and so is the result.
    return registered.token().toLatin1();
}

QCborMap requestBody(std::initializer_list<std::pair<QString, QCborValue>> fields)
{
    QCborMap map;
    // insert() overwrites, so for a repeated key the last value wins.
    for (const auto &[key, value] : fields)
        map.insert(key, value);
    return map;
}

QCborMap requestBody(const QString &key, const QCborValue &value)
{
    return requestBody({{key, value}});
}

QCborArray arrayOf(const Settled &settled, const QString &key)
{
    // A missing key, or a value that is not an array, also gives an empty list.
    return settled.answer ? settled.answer->value(key).toArray() : QCborArray();
}

QStringList namesIn(const QCborArray &records)
{
    QStringList names;
    // A record without the field adds an empty string, so the names keep the positions of their
    // records.
    for (const QCborValue &record : records)
        names.append(record.toMap().value(QStringLiteral("username")).toString());
    return names;
}

QStringList serverNames(const QByteArray &token)
{
    QStringList names;
    for (const QCborValue &server : arrayOf(readAs(token, QStringLiteral("servers")), QStringLiteral("servers")))
        names.append(server.toMap().value(QStringLiteral("name")).toString());
    return names;
}

QByteArray sessionWith(const QByteArray &token)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("token"), QString::fromUtf8(token)}}).toJson(QJsonDocument::Compact);
}
