#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "local_service.h"

// The fixture of the tests that drive the local service's routes as several people: the real
// service, the client library pointed at it, and users registered on it by name.
class ServiceUsers
{
public:
    // Starts the service, points the client library at it and registers <name>@example.com
    // for each name. False (with a warning) when any of that fails.
    bool start(const QStringList &names);

    QByteArray token(const QString &name) const { return m_tokens.value(name); }
    LocalService &service() { return m_service; }

    // Tables of raw calls and the status the service answers each with share these columns:
    // caller (a user's name; empty for no token), method, route, body, status.
    static void addCallColumns();
    // Makes the current row's call in both address forms with the caller's token. Empty when
    // each got the row's status and, for a refusal, an error text; else what went otherwise.
    QString rowCallMismatch() const;

private:
    LocalService m_service;
    QHash<QString, QByteArray> m_tokens;
};
