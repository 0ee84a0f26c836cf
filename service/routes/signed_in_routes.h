#pragma once

#include <QString>

#include <functional>

#include "http/router.h"
#include "store/message_page.h"

// Adds routes that only a signed-in caller reaches (every route outside auth/), so that each
// names only its path and its work.
class SignedInRoutes
{
public:
    explicit SignedInRoutes(Router &router) : m_router(router) {}

    void get(const QString &pattern, Router::Handler handler);
    void post(const QString &pattern, Router::Handler handler);
    // A POST that answers {"ok": true} once its work is done.
    void command(const QString &pattern, std::function<void(ApiCall &)> work);

    // The three message routes every conversation has: read a page (GET messagesPattern), post
    // (POST messagesPattern, {"body"}) and delete one's own ({idKey, "message_id"} to
    // deletePath). The store decides who may do what.
    template<typename Conversations>
    void messages(const QString &messagesPattern, const QString &deletePath, const QString &idKey,
                  Conversations &store)
    {
        get(messagesPattern, [&store](ApiCall &call) {
            const MessagePage page = MessagePage::fromQuery(call.target.query);
            return ApiReply::ok({{QStringLiteral("messages"), store.messages(call.caller(), call.id(0), page)}});
        });
        post(messagesPattern, [&store](ApiCall &call) {
            const QString body = call.json().text(QStringLiteral("body"));
            return ApiReply::created({{QStringLiteral("message"), store.send(call.caller(), call.id(0), body)}});
        });
        command(deletePath, [&store, idKey](ApiCall &call) {
            const JsonBody body = call.json();
            store.deleteMessage(call.caller(), body.integer(idKey), body.integer(QStringLiteral("message_id")));
        });
    }

private:
    Router &m_router;
};
