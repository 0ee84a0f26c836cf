// The server, member, role, channel and invite endpoints. Every Sender is a named local: GCC 12
// destroys a braced temporary inside a co_await expression twice.

#include "client/api_client.h"

#include <QCborArray>

#include "records/records.h"

namespace {

// serverRoute(7) gives servers/7 and serverRoute(7, u"roles/assign") gives servers/7/roles/assign.
// rest comes without a leading slash, since one is added here, and may hold slashes of its own.
QString serverRoute(qint64 serverId, QStringView rest = {})
{
    QString route = QStringLiteral("servers/%1").arg(serverId);
    // Without this test the bare route used by serverDetail() would end in a slash.
    if (!rest.isEmpty()) {
        route += u'/';
        route += rest;
    }
    return route;
}

} // namespace

QCoro::Task<QCborArray> ApiClient::myServers()
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(QStringLiteral("servers"), sender);
    co_return records::resultList(answer, u"servers");
}

// Uses the same route as myServers(); only the form and the body set making a server apart from
// listing them.
QCoro::Task<qint64> ApiClient::createServer(QString name)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("name"), name}})};
    const QCborMap answer = co_await request(QStringLiteral("servers"), sender);
    co_return records::resultInteger(answer, u"server_id");
}

// The server is not known before the answer, so the route holds no id and the invite's code goes
// in the body. The server_id that comes back is what the caller can pass to serverDetail() and the
// other methods that take a serverId.
QCoro::Task<qint64> ApiClient::joinServer(QString code)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("code"), code}})};
    const QCborMap answer = co_await request(QStringLiteral("invites/join"), sender);
    co_return records::resultInteger(answer, u"server_id");
}

// The id in the route is all this passes on, hence Form::Act with nothing beside it.
QCoro::Task<QCborMap> ApiClient::leaveServer(qint64 serverId)
{
    const Sender sender{Form::Act, {}};
    co_return co_await request(serverRoute(serverId, u"leave"), sender);
}

QCoro::Task<QCborMap> ApiClient::serverDetail(qint64 serverId)
{
    const Sender sender{Form::Read, {}};
    co_return co_await request(serverRoute(serverId), sender);
}

QCoro::Task<QCborArray> ApiClient::serverMembers(qint64 serverId)
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(serverRoute(serverId, u"members"), sender);
    co_return records::resultList(answer, u"members");
}

QCoro::Task<QCborArray> ApiClient::serverRoles(qint64 serverId)
{
    const Sender sender{Form::Read, {}};
    const QCborMap answer = co_await request(serverRoute(serverId, u"roles"), sender);
    co_return records::resultList(answer, u"roles");
}

// Both ids are qint64, so swapped arguments compile: the role comes before the user.
QCoro::Task<QCborMap> ApiClient::assignRole(qint64 serverId, qint64 roleId, qint64 userId)
{
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("role_id"), roleId}, {QStringLiteral("user_id"), userId}})};
    co_return co_await request(serverRoute(serverId, u"roles/assign"), sender);
}

QCoro::Task<QCborMap> ApiClient::kickMember(qint64 serverId, qint64 userId)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("user_id"), userId}})};
    co_return co_await request(serverRoute(serverId, u"kick"), sender);
}

// Takes the same body as kickMember(); the last part of the route alone makes it a ban.
QCoro::Task<QCborMap> ApiClient::banMember(qint64 serverId, qint64 userId)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("user_id"), userId}})};
    co_return co_await request(serverRoute(serverId, u"ban"), sender);
}

QCoro::Task<qint64> ApiClient::createChannel(qint64 serverId, QString name)
{
    // Only text channels can be made here, and outside every category.
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("name"), name}, {QStringLiteral("type"), QStringLiteral("text")}})};
    const QCborMap answer = co_await request(serverRoute(serverId, u"channels"), sender);
    co_return records::resultInteger(answer, u"channel_id");
}

// A channel is addressed by its own id without its server's, so serverRoute() plays no part. The
// page comes from messagePage(), which treats before the same way for threads and channels.
QCoro::Task<QCborArray> ApiClient::channelMessages(qint64 channelId, std::optional<qint64> before)
{
    return messagePage(QStringLiteral("channels/%1/messages").arg(channelId), before);
}

QCoro::Task<QCborMap> ApiClient::channelSend(qint64 channelId, QString body)
{
    const Sender sender{Form::Send, bodyOf({{QStringLiteral("body"), body}})};
    co_return co_await request(QStringLiteral("channels/%1/messages").arg(channelId), sender);
}

// The channel's id goes in the body here, whereas channelSend() puts it in the route.
QCoro::Task<QCborMap> ApiClient::channelDelete(qint64 channelId, qint64 messageId)
{
    const Sender sender{Form::Send,
                        bodyOf({{QStringLiteral("channel_id"), channelId},
                                {QStringLiteral("message_id"), messageId}})};
    co_return co_await request(QStringLiteral("channels/messages/delete"), sender);
}

// Form::Act, as the server's id in the route is the whole input. The text it returns is what
// joinServer() takes as its code.
QCoro::Task<QString> ApiClient::createInvite(qint64 serverId)
{
    const Sender sender{Form::Act, {}};
    const QCborMap answer = co_await request(serverRoute(serverId, u"invites"), sender);
    co_return records::resultText(answer, u"code");
}
