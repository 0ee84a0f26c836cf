#include "screens/profile/profile_tab_state.h"

#include "records/records.h"
#include "session/session_events.h"
#include "session/session_store.h"

namespace {

// The signed-in user's record; nothing when nobody is signed in.
QCoro::Task<std::optional<QCborValue>> fetchUser(ApiClient &client)
{
    if (!client.hasToken())
        co_return std::nullopt;
    const QCborMap answer = co_await client.me();
    co_return answer.value(QStringLiteral("user"));
}

QCoro::Task<> signOutEverywhere(ApiClient &client)
{
    if (client.hasToken())
        co_await client.logout(); // never throws: the token goes whatever the service says
    co_await SessionStore::clear();
    // Not the tab's own signal: the tab may be gone by now, and the user must still land on
    // the login screen.
    emit SessionEvents::instance()->signedOut();
}

} // namespace

ProfileTabState::ProfileTabState(QObject *parent) : QObject(parent) {}

void ProfileTabState::load()
{
    m_ops.read(fetchUser,
               [this](const std::optional<QCborValue> &user) {
                   if (!user) {
                       emit toLogin();
                       return;
                   }
                   // A user that is not an object reads as one without keys: the tab then
                   // shows "@" and " · " rather than an error, as for a missing user.
                   m_username = records::text(*user, u"username");
                   m_email = records::text(*user, u"email");
                   m_role = records::text(*user, u"role");
                   m_loaded = true;
                   emit changed();
               },
               [this](const Failure &failure) {
                   m_errorText = failure.text;
                   emit changed();
               });
}

void ProfileTabState::logout()
{
    // A token that could not be cleared keeps the user signed in, and nothing is said.
    m_ops.act(signOutEverywhere, [] {}, nullptr);
}
