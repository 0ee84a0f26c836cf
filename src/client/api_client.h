#pragma once

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <exception>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

#include "client/api_exception.h"
#include "client/http_response.h"

// Thrown by a request of a client whose owner went away (abortWhenGone): nobody is left to
// read its answer, and it was not sent or was cut off.
struct RequestAborted : std::exception
{
    const char *what() const noexcept override { return "request aborted: its owner is gone"; }
};

// The client of the chat service. Cheap to make: each operation makes one with the token stored
// at that moment. Every request goes through request(): the path address first, the
// index.php?r= address when the first gives no JSON object, each attempt bounded in time, and
// every failure turned into an ApiException with a text for the user. A POST is sent to the
// second address only when the first one answered with something else than JSON or was never
// reached: one that went out and met silence may have been carried out already.
class ApiClient
{
public:
    explicit ApiClient(std::optional<QString> token = std::nullopt);

    // A client with the token stored at this moment (none when nobody is signed in: the
    // service then refuses with its own text).
    static QCoro::Task<ApiClient> fromSession();

    // Whether a token goes with this client's requests: from fromSession(), whether anybody is
    // signed in.
    bool hasToken() const { return m_token.has_value(); }

    // Account. login and registerAccount answer the whole object; token() reads its text token
    // (a RecordError when there is none).
    QCoro::Task<QCborMap> login(QString email, QString password);
    QCoro::Task<QCborMap> registerAccount(QString email, QString password, QString username);
    QCoro::Task<QCborMap> me();
    QCoro::Task<void> logout(); // never throws

    static QString tokenOf(const QCborMap &answer);

    // Ties this client's requests to owner: once owner is destroyed, a request in flight is
    // aborted and any request fails with RequestAborted instead of being sent. For reads that
    // only a view waits for; never for what the user asked to be done.
    void abortWhenGone(QObject *owner);

    // The most messages one page of a thread or a channel holds.
    static constexpr qsizetype messagePageSize = 50;

    // Direct messages. List results are the array under their key (empty when missing or
    // null); ids are the integer under their key. A wrong type fails with a RecordError.
    QCoro::Task<QCborArray> threads();
    QCoro::Task<QCborArray> threadMessages(qint64 threadId, std::optional<qint64> before = std::nullopt);
    QCoro::Task<QCborMap> sendMessage(qint64 threadId, QString body);
    QCoro::Task<QCborMap> deleteMessage(qint64 threadId, qint64 messageId);
    QCoro::Task<qint64> openDm(QString username);
    QCoro::Task<qint64> createGroup(QString name, QStringList usernames);
    QCoro::Task<QCborMap> leaveThread(qint64 threadId);

    // Friends, requests and blocks. friendRequests() answers the whole object; its readers
    // take `incoming` and `outgoing` with records::list.
    QCoro::Task<QCborArray> friends();
    QCoro::Task<QCborMap> friendRequests();
    QCoro::Task<QCborMap> sendFriendRequest(QString username);
    QCoro::Task<QCborMap> respondRequest(qint64 requestId, bool accept);
    QCoro::Task<QCborMap> cancelRequest(qint64 requestId);
    QCoro::Task<QCborMap> removeFriend(qint64 userId);
    QCoro::Task<QCborArray> blocked();
    QCoro::Task<QCborMap> blockUser(QString username);
    QCoro::Task<QCborMap> unblockUser(qint64 userId);

    // Servers, members, roles, channels and invites, by the same result rules. serverDetail()
    // answers the whole object (its readers take `server`, `channels` and `categories`);
    // createInvite() answers the code as text, empty when the answer has none.
    QCoro::Task<QCborArray> myServers();
    QCoro::Task<qint64> createServer(QString name);
    QCoro::Task<qint64> joinServer(QString code);
    QCoro::Task<QCborMap> leaveServer(qint64 serverId);
    QCoro::Task<QCborMap> serverDetail(qint64 serverId);
    QCoro::Task<QCborArray> serverMembers(qint64 serverId);
    QCoro::Task<QCborArray> serverRoles(qint64 serverId);
    QCoro::Task<QCborMap> assignRole(qint64 serverId, qint64 roleId, qint64 userId);
    QCoro::Task<QCborMap> kickMember(qint64 serverId, qint64 userId);
    QCoro::Task<QCborMap> banMember(qint64 serverId, qint64 userId);
    QCoro::Task<qint64> createChannel(qint64 serverId, QString name);
    QCoro::Task<QCborArray> channelMessages(qint64 channelId, std::optional<qint64> before = std::nullopt);
    QCoro::Task<QCborMap> channelSend(qint64 channelId, QString body);
    QCoro::Task<QCborMap> channelDelete(qint64 channelId, qint64 messageId);
    QCoro::Task<QString> createInvite(qint64 serverId);

    // How a request is sent: the method, whether the bearer token goes with it, and the body.
    enum class Form { Read, Act, Send, Credentials };
    struct Sender
    {
        Form form = Form::Read;
        QCborMap body; // for Send and Credentials
    };

    QCoro::Task<QCborMap> request(QString route, Sender sender) const;

    // The two addresses of a route; the route is appended verbatim, its own query included.
    static QString primaryAddress(const QString &route);
    static QString fallbackAddress(const QString &route);

private:
    struct Attempt
    {
        std::optional<HttpResponse> response;
        bool timedOut = false;
        bool requestSent = false; // the request reached the wire before the attempt ended
    };
    QCoro::Task<Attempt> attempt(QString address, Sender sender) const;

    // The endpoint groups' shared pieces. A send's body from its fields; one page of the
    // messages under a conversation's route (`dm/threads/7/messages`): the newest, or those
    // older than before.
    static QCborMap bodyOf(std::initializer_list<std::pair<QString, QCborValue>> entries);
    QCoro::Task<QCborArray> messagePage(QString messagesRoute, std::optional<qint64> before);

    bool ownerGone() const { return m_abortable && !m_owner; }

    std::optional<QString> m_token;
    QPointer<QObject> m_owner;
    bool m_abortable = false;
};
