/*
 * Checks the username, then the password length, and sends the registration only when both pass.
 * The first failed check sets the error line and ends the attempt, so one message shows at a time.
 */
#include "screens/account/register_screen_state.h"

#include <QRegularExpression>

RegisterScreenState::RegisterScreenState(QObject *parent) : AccountFormState(parent) {}

void RegisterScreenState::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void RegisterScreenState::doRegister()
{
    static const QRegularExpression usernameRule(QStringLiteral("^[a-z0-9_]{3,20}$"));
    // " Mario_1 " becomes "mario_1" before the rule is applied; the field itself keeps what was
    // typed.
    const QString username = m_username.trimmed().toLower();
    if (!usernameRule.match(username).hasMatch()) {
        setErrorText(QStringLiteral("Username 3-20 caratteri [a-z0-9_]."));
        return;
    }
    const QString password = this->password();
    if (password.size() < 8) { // UTF-16 code units, the password untrimmed
        setErrorText(QStringLiteral("Password minimo 8 caratteri."));
        return;
    }
    const QString email = this->email().trimmed();
    // The request captures copies, so later edits to the fields do not alter what is sent.
    submit([email, password, username](ApiClient &client) { return client.registerAccount(email, password, username); },
           [this] { emit registered(); });
}
