#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "screens/account/account_form_state.h"

// Creating an account; the new user is signed in with the token the service returns and
// registered() tells the view to make the home screen the only screen.
class RegisterScreenState : public AccountFormState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)

public:
    explicit RegisterScreenState(QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &username);

    Q_INVOKABLE void doRegister();

signals:
    void usernameChanged();
    void registered();

private:
    QString m_username;
};
