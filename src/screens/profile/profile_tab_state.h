/*
 * Holds the signed-in user's details for the view and starts loading them once QML has completed
 * the component. A load ends in changed(), with either the details or an error text, or in
 * toLogin() when there is no token.
 */
#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"

// The "Profilo" section: who is signed in, and signing out.
class ProfileTabState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString role READ role NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    explicit ProfileTabState(QObject *parent = nullptr);

    bool loaded() const { return m_loaded; }
    QString username() const { return m_username; }
    QString email() const { return m_email; }
    QString role() const { return m_role; }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void logout();

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    // Notifies for all five properties at once, so a binding to any of them is evaluated again
    // after each load that emits it.
    void changed();
    void toLogin(); // the view empties the navigation stack and shows the login screen

private:
    // A failed load writes only the error text; this flag and the three user texts keep their
    // earlier values.
    bool m_loaded = false;
    QString m_username;
    QString m_email;
    QString m_role;
    QString m_errorText;
    OperationRunner m_ops{this};
};
