#include "routes/direct_message_routes.h"

#include "http/router.h"
#include "store/direct_messages.h"
#include "store/message_page.h"

namespace {

QJsonObject threadId(qint64 id)
{
    return {{QStringLiteral("thread_id"), id}};
}

QJsonObject done()
{
    return {{QStringLiteral("ok"), true}};
}

} // namespace

void addDirectMessageRoutes(Router &router, DirectMessages &messages)
{
    using Access = Router::Access;

    router.get(QStringLiteral("dm/threads"), Access::SignedIn, [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("threads"), messages.threadsOf(call.caller())}});
    });

    router.get(QStringLiteral("dm/threads/{id}/messages"), Access::SignedIn, [&](ApiCall &call) {
        const MessagePage page = MessagePage::fromQuery(call.target.query);
        return ApiReply::ok(
            {{QStringLiteral("messages"), messages.messages(call.caller(), call.id(0), page)}});
    });

    router.post(QStringLiteral("dm/threads/{id}/messages"), Access::SignedIn, [&](ApiCall &call) {
        const QString body = call.json().text(QStringLiteral("body"));
        return ApiReply::created(
            {{QStringLiteral("message"), messages.send(call.caller(), call.id(0), body)}});
    });

    router.post(QStringLiteral("dm/messages/delete"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        messages.deleteMessage(call.caller(), body.integer(QStringLiteral("thread_id")),
                               body.integer(QStringLiteral("message_id")));
        return ApiReply::ok(done());
    });

    router.post(QStringLiteral("dm/open"), Access::SignedIn, [&](ApiCall &call) {
        const QString username = call.json().text(QStringLiteral("username"));
        return ApiReply::ok(threadId(messages.open(call.caller(), username)));
    });

    router.post(QStringLiteral("dm/groups"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        const QString name = body.text(QStringLiteral("name"));
        const QStringList usernames = body.textList(QStringLiteral("usernames"));
        return ApiReply::created(threadId(messages.createGroup(call.caller(), name, usernames)));
    });

    // Sent without a body: the thread's id in the path is all there is to say.
    router.post(QStringLiteral("dm/threads/{id}/leave"), Access::SignedIn, [&](ApiCall &call) {
        messages.leave(call.caller(), call.id(0));
        return ApiReply::ok(done());
    });
}
