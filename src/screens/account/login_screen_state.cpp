#include "screens/account/login_screen_state.h"

LoginScreenState::LoginScreenState(QObject *parent) : AccountFormState(parent) {}

void LoginScreenState::doLogin()
{
    // Neither field is checked here: the service judges the credentials.
    const QString email = this->email().trimmed();
    const QString password = this->password();
    submit([email, password](ApiClient &client) { return client.login(email, password); },
           [this] { emit signedIn(); });
}
