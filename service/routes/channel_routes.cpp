#include "routes/channel_routes.h"

#include "http/api_error.h"
#include "routes/signed_in_routes.h"
#include "store/channels.h"

void addChannelRoutes(Router &router, Channels &channels)
{
    SignedInRoutes routes(router);

    routes.post(QStringLiteral("servers/{id}/channels"), [&](ApiCall &call) {
        const JsonBody body = call.json();
        const QString name = body.text(QStringLiteral("name"));
        // Text is the only kind of channel there is; the type is still checked, so that a
        // client asking for another kind hears no rather than getting a text channel.
        if (body.text(QStringLiteral("type")) != QLatin1String("text"))
            throw ApiError::badRequest(QStringLiteral("Il tipo di canale deve essere \"text\"."));
        return ApiReply::created(
            {{QStringLiteral("channel_id"), channels.create(call.caller(), call.id(0), name)}});
    });

    routes.messages(QStringLiteral("channels/{id}/messages"), QStringLiteral("channels/messages/delete"),
                    QStringLiteral("channel_id"), channels);
}
