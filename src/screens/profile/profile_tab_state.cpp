#include "screens/profile/profile_tab_state.h"

#include <QPointer>

#include "client/api_client.h"
#include "client/failure_text.h"
#include "records/records.h"
#include "session/session_events.h"
#include "session/session_store.h"

ProfileTabState::ProfileTabState(QObject *parent) : QObject(parent) {}

void ProfileTabState::load()
{
    loadProfile();
}

void ProfileTabState::logout()
{
    signOut();
}

QCoro::Task<> ProfileTabState::loadProfile()
{
    QPointer<ProfileTabState> self(this);
    try {
        const std::optional<QString> token = co_await SessionStore::read();
        if (!token) {
            if (self)
                emit toLogin();
            co_return;
        }
        ApiClient client(*token);
        const QCborMap answer = co_await client.me();
        if (!self)
            co_return;
        // A user that is not an object reads as one without keys: the tab then shows "@" and
        // " · " rather than an error, as for a missing user.
        const QCborValue user = answer.value(QStringLiteral("user"));
        m_username = records::text(user, u"username");
        m_email = records::text(user, u"email");
        m_role = records::text(user, u"role");
        m_loaded = true;
        emit changed();
    } catch (...) {
        if (!self)
            co_return;
        m_errorText = failureText(std::current_exception());
        emit changed();
    }
}

QCoro::Task<> ProfileTabState::signOut()
{
    try {
        const std::optional<QString> token = co_await SessionStore::read();
        if (token) {
            ApiClient client(*token);
            co_await client.logout();
        }
        co_await SessionStore::clear();
    } catch (...) {
        // The token could not be cleared: stay signed in, say nothing.
        co_return;
    }
    // Not this tab's own signal: the tab may be gone by now, and the user must still land on
    // the login screen.
    emit SessionEvents::instance()->signedOut();
}
