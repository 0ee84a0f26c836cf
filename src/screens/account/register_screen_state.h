#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// Creating an account; the new user is signed in with the token the service returns and
// registered() tells the view to make the home screen the only screen.
class RegisterScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit RegisterScreenState(QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void doRegister();

signals:
    void usernameChanged();
    void emailChanged();
    void passwordChanged();
    void errorTextChanged();
    void busyChanged();
    void registered();

private:
    QCoro::Task<> registerAccount(QString email, QString password, QString username);
    void setErrorText(const QString &text);
    void setBusy(bool busy);

    QString m_username;
    QString m_email;
    QString m_password;
    QString m_errorText;
    bool m_busy = false;
};
