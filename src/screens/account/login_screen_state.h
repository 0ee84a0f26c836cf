#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// Signing in with e-mail and password; on success the token is stored and signedIn() tells the
// view to put the home screen in this screen's place.
class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit LoginScreenState(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_busy; }

    Q_INVOKABLE void doLogin();

signals:
    void emailChanged();
    void passwordChanged();
    void errorTextChanged();
    void busyChanged();
    void signedIn();

private:
    QCoro::Task<> login(QString email, QString password);
    void setErrorText(const QString &text);
    void setBusy(bool busy);

    QString m_email;
    QString m_password;
    QString m_errorText;
    bool m_busy = false;
};
