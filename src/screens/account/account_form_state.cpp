#include "screens/account/account_form_state.h"

#include "session/session_store.h"

namespace {

QCoro::Task<> signIn(ApiClient &client, AccountFormState::Request request)
{
    const QCborMap answer = co_await request(client);
    co_await SessionStore::save(ApiClient::tokenOf(answer));
}

} // namespace

AccountFormState::AccountFormState(QObject *parent) : QObject(parent)
{
    connect(&m_ops, &OperationRunner::busyChanged, this, &AccountFormState::busyChanged);
}

void AccountFormState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void AccountFormState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void AccountFormState::submit(Request request, std::function<void()> done)
{
    setErrorText(QString());
    // A client without the stored token: nobody is signed in yet, and a stored session that
    // cannot be read must not stand in the way of a new one.
    m_ops.act(ApiClient(), [request](ApiClient &client) { return signIn(client, request); }, std::move(done),
              [this](const Failure &failure) { setErrorText(failure.text); });
}

void AccountFormState::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
