#pragma once

#include <QCborMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "client/operation_runner.h"

// What signing in and registering share: the e-mail and password fields, the error line, the
// busy flag, and the request whose answer holds the token to store.
class AccountFormState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString errorText() const { return m_errorText; }
    bool busy() const { return m_ops.busy(); }

    // The account request: login or registration, answering the object that holds the token.
    using Request = std::function<QCoro::Task<QCborMap>(ApiClient &)>;

signals:
    void emailChanged();
    void passwordChanged();
    void errorTextChanged();
    void busyChanged();

protected:
    explicit AccountFormState(QObject *parent);

    // Sends the request and stores the token of its answer; then done() runs, while this
    // screen is still shown. A failure's text goes to the error line.
    void submit(Request request, std::function<void()> done);
    void setErrorText(const QString &text);

private:
    QString m_email;
    QString m_password;
    QString m_errorText;
    OperationRunner m_ops{this};
};
