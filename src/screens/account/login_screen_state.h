#pragma once

#include <QtQml/qqmlregistration.h>

#include "screens/account/account_form_state.h"

// Signing in with e-mail and password; on success the token is stored and signedIn() tells the
// view to put the home screen in this screen's place.
class LoginScreenState : public AccountFormState
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LoginScreenState(QObject *parent = nullptr);

    Q_INVOKABLE void doLogin();

signals:
    void signedIn();
};
