#include "screens/account/login_screen_state.h"

#include <QPointer>

#include "client/api_client.h"
#include "client/failure_text.h"
#include "session/session_store.h"

LoginScreenState::LoginScreenState(QObject *parent) : QObject(parent) {}

void LoginScreenState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void LoginScreenState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void LoginScreenState::doLogin()
{
    // Neither field is checked here: the service judges the credentials.
    login(m_email.trimmed(), m_password);
}

QCoro::Task<> LoginScreenState::login(QString email, QString password)
{
    QPointer<LoginScreenState> self(this);
    setBusy(true);
    setErrorText(QString());
    std::exception_ptr failure;
    try {
        ApiClient client;
        const QCborMap answer = co_await client.login(email, password);
        co_await SessionStore::save(ApiClient::tokenOf(answer));
        if (self)
            emit signedIn();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        setErrorText(failureText(failure));
    setBusy(false);
}

void LoginScreenState::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void LoginScreenState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
