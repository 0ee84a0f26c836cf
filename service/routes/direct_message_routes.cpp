/*
 * Puts the direct-message paths on the router, for signed-in callers. Each handler takes the
 * caller from the call, the thread's id from the path or the fields from the JSON body, and leaves
 * the work to the store, wrapping its result under a key.
 */
#include "routes/direct_message_routes.h"

#include "routes/signed_in_routes.h"
#include "store/direct_messages.h"

namespace {

QJsonObject threadId(qint64 id)
{
    return {{QStringLiteral("thread_id"), id}};
}

} // namespace

void addDirectMessageRoutes(Router &router, DirectMessages &messages)
{
    SignedInRoutes routes(router);

    routes.get(QStringLiteral("dm/threads"), [&](ApiCall &call) {
        return ApiReply::ok({{QStringLiteral("threads"), messages.threadsOf(call.caller())}});
    });

    // The template calls messages(), send() and deleteMessage() on the store, so it must offer all
    // three. Deleting finds the thread's id in the body under this key, not in the path.
    routes.messages(QStringLiteral("dm/threads/{id}/messages"), QStringLiteral("dm/messages/delete"),
                    QStringLiteral("thread_id"), messages);

    routes.post(QStringLiteral("dm/open"), [&](ApiCall &call) {
        const QString username = call.json().text(QStringLiteral("username"));
        return ApiReply::ok(threadId(messages.open(call.caller(), username)));
    });

    routes.post(QStringLiteral("dm/groups"), [&](ApiCall &call) {
        const JsonBody body = call.json();
        const QString name = body.text(QStringLiteral("name"));
        const QStringList usernames = body.textList(QStringLiteral("usernames"));
        return ApiReply::created(threadId(messages.createGroup(call.caller(), name, usernames)));
    });

    // Sent without a body: the thread's id in the path is all there is to say.
    routes.command(QStringLiteral("dm/threads/{id}/leave"),
                   [&](ApiCall &call) { messages.leave(call.caller(), call.id(0)); });
}
