#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QString>

#include <functional>

#include <QCoro/QCoroTask>

class ApiClient;
class OperationRunner;

// The reads and the one action that the phone screens and the desktop workspaces make the same
// way, so that both layouts ask the service exactly the same questions in the same order.

// A server as it is shown: its detail, then its members, with one client. A server that refuses
// its detail is not asked for its members; neither part is shown without the other.
struct ServerContents
{
    QCborMap detail;
    QCborArray members;
};
QCoro::Task<ServerContents> fetchServerContents(ApiClient &client, qint64 serverId);

// Who is signed in (auth/me), then one of their lists, with one client: a desktop column
// needs both to tell the user's own entries from the others'.
struct SignedInList
{
    QString me; // the username, empty when the answer names nobody
    QCborArray list;
};
using ListRead = QCoro::Task<QCborArray> (ApiClient::*)();
QCoro::Task<SignedInList> fetchSignedInList(ApiClient &client, ListRead read);

// Creates a server named after the trimmed text (nothing at all for a blank one) through the
// state's action runner; the service's refusals go to the window's notices. created() gets the
// new server's id and the name it was given.
void createServer(OperationRunner &actions, const QString &name,
                  std::function<void(qint64 serverId, const QString &name)> created);
