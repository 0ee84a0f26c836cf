/*
 * Passes each route on with SignedIn access; command() builds on post(), and its ok reply is
 * reached only when the work returns without throwing.
 */
#include "routes/signed_in_routes.h"

void SignedInRoutes::get(const QString &pattern, Router::Handler handler)
{
    m_router.get(pattern, Router::Access::SignedIn, std::move(handler));
}

void SignedInRoutes::post(const QString &pattern, Router::Handler handler)
{
    m_router.post(pattern, Router::Access::SignedIn, std::move(handler));
}

void SignedInRoutes::command(const QString &pattern, std::function<void(ApiCall &)> work)
{
    post(pattern, [work = std::move(work)](ApiCall &call) {
        work(call);
        return ApiReply::ok({{QStringLiteral("ok"), true}});
    });
}
