#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"
#include "records/record_list_model.h"

// The "Server" section of the narrow layout: the servers the user belongs to, opening one,
// creating one and joining one with an invite code. The list is what the last successful load
// returned; a failed reload keeps it.
//
// A server opened from the list or just created may change while it is shown (a channel made,
// the server left), so the list reloads when its screen closes. A joined server has already
// been reloaded into the list when its screen opens, and its closing reloads nothing.
class ServersScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Roles: serverId (undefined when the record has no integer id), name, avatarLetter.
    Q_PROPERTY(RecordListModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit ServersScreenState(QObject *parent = nullptr);

    RecordListModel *servers() const { return m_servers; }
    bool loading() const { return m_loads.busy(); }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void load();
    // Opens the server of that row; a server without an integer id opens nothing.
    Q_INVOKABLE void open(int row);
    // The dialogs' answers: trimmed here again, and empty sends nothing.
    Q_INVOKABLE void create(const QString &name);
    Q_INVOKABLE void join(const QString &code);
    // The server screen opened from here has closed and this list shows again.
    Q_INVOKABLE void serverClosed();

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void loadingChanged();
    void errorTextChanged();
    // The view opens the server screen; an empty name stands for one not known yet.
    void serverOpened(qint64 serverId, const QString &name);

private:
    void setErrorText(const QString &text);
    void openServer(qint64 serverId, const QString &name, bool reloadWhenClosed);

    RecordListModel *m_servers;
    OperationRunner m_loads{this};
    OperationRunner m_actions{this};
    QString m_errorText;
    bool m_reloadWhenClosed = false;
};
