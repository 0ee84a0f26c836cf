#include "screens/account/register_screen_state.h"

#include <QPointer>
#include <QRegularExpression>

#include "client/api_client.h"
#include "client/failure_text.h"
#include "session/session_store.h"

RegisterScreenState::RegisterScreenState(QObject *parent) : QObject(parent) {}

void RegisterScreenState::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void RegisterScreenState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void RegisterScreenState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void RegisterScreenState::doRegister()
{
    static const QRegularExpression usernameRule(QStringLiteral("^[a-z0-9_]{3,20}$"));
    const QString username = m_username.trimmed().toLower();
    if (!usernameRule.match(username).hasMatch()) {
        setErrorText(QStringLiteral("Username 3-20 caratteri [a-z0-9_]."));
        return;
    }
    if (m_password.size() < 8) { // UTF-16 code units, the password untrimmed
        setErrorText(QStringLiteral("Password minimo 8 caratteri."));
        return;
    }
    registerAccount(m_email.trimmed(), m_password, username);
}

QCoro::Task<> RegisterScreenState::registerAccount(QString email, QString password, QString username)
{
    QPointer<RegisterScreenState> self(this);
    setBusy(true);
    setErrorText(QString());
    std::exception_ptr failure;
    try {
        ApiClient client;
        const QCborMap answer = co_await client.registerAccount(email, password, username);
        co_await SessionStore::save(ApiClient::tokenOf(answer));
        if (self)
            emit registered();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        setErrorText(failureText(failure));
    setBusy(false);
}

void RegisterScreenState::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void RegisterScreenState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
