#pragma once

#include <QCborValue>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"
#include "records/record_list_model.h"

// One server in the narrow layout: its channels by category and its members, and what can be
// done there (a new channel, an invite code, leaving, and giving a member a role, kicking or
// banning). Whether the user may moderate is the service's call; every refusal reads in the
// window's snackbar.
//
// Detail and members are what the last successful load returned, replaced together. A load
// that fails says why only while nothing has been shown yet: once the server is on screen, a
// failed reload leaves it as it was.
class ServerScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Set by the view before it completes; the first load asks for this server.
    Q_PROPERTY(qint64 serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    // The name the screen was opened with, shown until the server's own arrives (may be empty).
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY detailChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Roles: kind ("heading", "channel", "dash"), key, channelId, name, topic.
    Q_PROPERTY(RecordListModel *channels READ channels CONSTANT)
    // Roles: memberId (undefined without an integer id), title ("@username"), subtitle,
    // online, avatarLetter.
    Q_PROPERTY(RecordListModel *members READ members CONSTANT)
    // The roles a member can be given (the one every member has is left out). Roles: roleId,
    // name.
    Q_PROPERTY(RecordListModel *roles READ roles CONSTANT)

public:
    explicit ServerScreenState(QObject *parent = nullptr);

    qint64 serverId() const { return m_serverId; }
    void setServerId(qint64 serverId);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString title() const;
    bool hasDetail() const { return m_detail.isMap(); }
    QString errorText() const { return m_errorText; }
    bool loading() const { return m_loads.busy(); }
    RecordListModel *channels() const { return m_channels; }
    RecordListModel *members() const { return m_members; }
    RecordListModel *roles() const { return m_roles; }

    Q_INVOKABLE void load();
    // The new-channel dialog's answer: trimmed here again, empty sends nothing; the service
    // gets it in lower case.
    Q_INVOKABLE void createChannel(const QString &text);
    // A new code each time; inviteReady() brings it.
    Q_INVOKABLE void invite();
    // Once the user has confirmed; left() follows when the service agreed.
    Q_INVOKABLE void leave();
    // Loads the roles, then memberSheetReady() for that row's member, also when the roles
    // could not be had (the list is then empty).
    Q_INVOKABLE void openMemberSheet(int row);
    // The sheet's actions, for the member the sheet was opened for. A member or role without
    // an integer id sends nothing.
    Q_INVOKABLE void assignRole(const QVariant &memberId, const QVariant &roleId);
    Q_INVOKABLE void kick(const QVariant &memberId);
    Q_INVOKABLE void ban(const QVariant &memberId);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void serverIdChanged();
    void nameChanged();
    void titleChanged();
    void detailChanged();
    void errorTextChanged();
    void loadingChanged();
    void inviteReady(const QString &code);
    void left();
    void memberSheetReady(const QVariant &memberId, const QString &username);

private:
    void setErrorText(const QString &text);
    // Sends one moderation action and reloads after it.
    template <typename Work>
    void moderate(Work work);

    qint64 m_serverId = 0;
    QString m_name;
    QCborValue m_detail; // undefined until the first successful load
    QString m_errorText;
    RecordListModel *m_channels;
    RecordListModel *m_members;
    RecordListModel *m_roles;
    OperationRunner m_loads{this};
    OperationRunner m_reads{this};
    OperationRunner m_actions{this};
};
