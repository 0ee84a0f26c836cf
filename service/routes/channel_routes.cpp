#include "routes/channel_routes.h"

#include "http/api_error.h"
#include "http/router.h"
#include "store/channels.h"
#include "store/message_page.h"

void addChannelRoutes(Router &router, Channels &channels)
{
    using Access = Router::Access;

    router.post(QStringLiteral("servers/{id}/channels"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        const QString name = body.text(QStringLiteral("name"));
        // Text is the only kind of channel there is; the type is still checked, so that a
        // client asking for another kind hears no rather than getting a text channel.
        if (body.text(QStringLiteral("type")) != QLatin1String("text"))
            throw ApiError::badRequest(QStringLiteral("Il tipo di canale deve essere \"text\"."));
        return ApiReply::created(
            {{QStringLiteral("channel_id"), channels.create(call.caller(), call.id(0), name)}});
    });

    router.get(QStringLiteral("channels/{id}/messages"), Access::SignedIn, [&](ApiCall &call) {
        const MessagePage page = MessagePage::fromQuery(call.target.query);
        return ApiReply::ok(
            {{QStringLiteral("messages"), channels.messages(call.caller(), call.id(0), page)}});
    });

    router.post(QStringLiteral("channels/{id}/messages"), Access::SignedIn, [&](ApiCall &call) {
        const QString body = call.json().text(QStringLiteral("body"));
        return ApiReply::created(
            {{QStringLiteral("message"), channels.send(call.caller(), call.id(0), body)}});
    });

    router.post(QStringLiteral("channels/messages/delete"), Access::SignedIn, [&](ApiCall &call) {
        const JsonBody body = call.json();
        channels.deleteMessage(call.caller(), body.integer(QStringLiteral("channel_id")),
                               body.integer(QStringLiteral("message_id")));
        return ApiReply::ok({{QStringLiteral("ok"), true}});
    });
}
