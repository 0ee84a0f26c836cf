#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

#include "settle.h"

// Signed-in calls to the local service through the client library's own request pipeline,
// in each of its sender forms, settled so that a refusal comes back as its text.
Settled readAs(const QByteArray &token, const QString &route);
Settled sendAs(const QByteArray &token, const QString &route, const QCborMap &body);
Settled actAs(const QByteArray &token, const QString &route);

// Registers <username>@example.com with a fixed password; its token, or empty (with a
// warning) when the service refused.
QByteArray registerUser(const QString &username);

// A request body from key/value pairs: requestBody({{"name", "Alfa"}, {"topic", topic}}).
QCborMap requestBody(std::initializer_list<std::pair<QString, QCborValue>> fields);
QCborMap requestBody(const QString &key, const QCborValue &value);

// The list under key in an answer; empty when the call was refused.
QCborArray arrayOf(const Settled &settled, const QString &key);
// The "username" of each record, in order.
QStringList namesIn(const QCborArray &records);
// The names of the user's servers as the service lists them.
QStringList serverNames(const QByteArray &token);

// The text of a session file holding the given token.
QByteArray sessionWith(const QByteArray &token);
