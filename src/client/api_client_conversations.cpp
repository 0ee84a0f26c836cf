// The direct-message and friend endpoints, and the pieces every endpoint group shares. Every Sender is a named local: GCC 12 destroys a
// braced temporary inside a co_await expression twice.

#include "client/api_client.h"

#include <QCborArray>

#include "records/records.h"
#include "session/session_store.h"

// Entries go in one at a time, and insert() replaces the value of a key already present, so a
// repeated key keeps its last value.
QCborMap ApiClient::bodyOf(std::initializer_list<std::pair<QString, QCborValue>> entries)
{
    QCborMap body;
    for (const auto &[key, value] : entries)
        body.insert(key, value);
    return body;
}

// Shared by threadMessages() and channelMessages(). The route is taken by value because this is a
// coroutine: both callers pass a temporary that ends before the request does, and only a copy in
// the coroutine's own frame outlives it. The route must come without a query, since the limit
// starts one here.
QCoro::Task<QCborArray> ApiClient::messagePage(QString messagesRoute, std::optional<qint64> before)
{
    QString route = messagesRoute + QStringLiteral("?limit=%1").arg(messagePageSize);
    // Presence is tested, not the number, so a before of 0 is still sent; 120 adds &before=120 and
    // no value adds nothing.
    if (before)
        route += QStringLiteral("&before=%1").arg(*before);
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(route, sender);
    co_return records::resultList(answer, u"messages");
}

// An absent token does not stop this: it goes to the client as an empty optional. An exception
// from the store comes out at the caller's co_await, which OperationRunner::run() keeps inside its
// try so that it ends in onFailure.
QCoro::Task<ApiClient> ApiClient::fromSession()
{
    std::optional<QString> token = co_await SessionStore::read();
    co_return ApiClient(std::move(token));
}

QCoro::Task<QCborArray> ApiClient::threads()
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(QStringLiteral("dm/threads"), sender);
    co_return records::resultList(answer, u"threads");
}

// Hands back the task of messagePage() without being a coroutine itself, so a failed request
// reaches the caller through that task.
QCoro::Task<QCborArray> ApiClient::threadMessages(qint64 threadId, std::optional<qint64> before)
{
    return messagePage(QStringLiteral("dm/threads/%1/messages").arg(threadId), before);
}

QCoro::Task<QCborMap> ApiClient::sendMessage(qint64 threadId, QString body)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("body"), body}})};
    co_return co_await request(QStringLiteral("dm/threads/%1/messages").arg(threadId), sender);
}

QCoro::Task<QCborMap> ApiClient::deleteMessage(qint64 threadId, qint64 messageId)
{
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("thread_id"), threadId},
                                {QStringLiteral("message_id"), messageId}})};
    co_return co_await request(QStringLiteral("dm/messages/delete"), sender);
}

QCoro::Task<qint64> ApiClient::openDm(QString username)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("username"), username}})};
    const QCborMap answer = co_await request(QStringLiteral("dm/open"), sender);
    co_return records::resultInteger(answer, u"thread_id");
}

// The usernames keep their order in the array, and an empty list is sent as an empty array, not
// left out.
QCoro::Task<qint64> ApiClient::createGroup(QString name, QStringList usernames)
{
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("name"), name},
                                {QStringLiteral("usernames"), QCborArray::fromStringList(usernames)}})};
    const QCborMap answer = co_await request(QStringLiteral("dm/groups"), sender);
    co_return records::resultInteger(answer, u"thread_id");
}

// Form::Act goes with requests whose route says everything, so the sender's second part stays
// empty.
QCoro::Task<QCborMap> ApiClient::leaveThread(qint64 threadId)
{
    const Sender sender{Form::Act, {}};
    co_return co_await request(QStringLiteral("dm/threads/%1/leave").arg(threadId), sender);
}

QCoro::Task<QCborArray> ApiClient::friends()
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(QStringLiteral("friends"), sender);
    co_return records::resultList(answer, u"friends");
}

// Returns the whole answer map, so picking out its entries is left to the caller.
QCoro::Task<QCborMap> ApiClient::friendRequests()
{
    const Sender sender{Form::Read, {}};
    co_return co_await request(QStringLiteral("friends/requests"), sender);
}

QCoro::Task<QCborMap> ApiClient::sendFriendRequest(QString username)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("username"), username}})};
    co_return co_await request(QStringLiteral("friends/requests"), sender);
}

QCoro::Task<QCborMap> ApiClient::respondRequest(qint64 requestId, bool accept)
{
    // true becomes accept and false decline; both go to the one route, told apart by this word
    // alone.
    const QString action = accept ? QStringLiteral("accept") : QStringLiteral("decline");
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("request_id"), requestId},
                                {QStringLiteral("action"), action}})};
    co_return co_await request(QStringLiteral("friends/respond"), sender);
}

// Needs the id of the request, not of the person: removeFriend() takes a user id of the same type,
// so a mix-up compiles.
QCoro::Task<QCborMap> ApiClient::cancelRequest(qint64 requestId)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("request_id"), requestId}})};
    co_return co_await request(QStringLiteral("friends/cancel"), sender);
}

QCoro::Task<QCborMap> ApiClient::removeFriend(qint64 userId)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("user_id"), userId}})};
    co_return co_await request(QStringLiteral("friends/remove"), sender);
}

QCoro::Task<QCborArray> ApiClient::blocked()
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(QStringLiteral("friends/blocked"), sender);
    co_return records::resultList(answer, u"blocked");
}

QCoro::Task<QCborMap> ApiClient::blockUser(QString username)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("username"), username}})};
    co_return co_await request(QStringLiteral("friends/block"), sender);
}

// Goes by user id although blockUser() takes a username, so the caller needs the id, not the name
// it blocked with.
QCoro::Task<QCborMap> ApiClient::unblockUser(qint64 userId)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("user_id"), userId}})};
    co_return co_await request(QStringLiteral("friends/unblock"), sender);
}
