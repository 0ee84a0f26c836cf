#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "client/operation_runner.h"
#include "records/record_list_model.h"

// "Amici" in both layouts: friends (all and online), received and sent requests, blocked
// users, and every action on them. Each action that the service accepts reloads all four
// lists; one it refuses says why in the window's snackbar and changes nothing.
class FriendsScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(RecordListModel *friends READ friends CONSTANT)
    Q_PROPERTY(RecordListModel *onlineFriends READ onlineFriends CONSTANT)
    Q_PROPERTY(RecordListModel *incoming READ incoming CONSTANT)
    Q_PROPERTY(RecordListModel *outgoing READ outgoing CONSTANT)
    Q_PROPERTY(RecordListModel *blocked READ blocked CONSTANT)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    explicit FriendsScreenState(QObject *parent = nullptr);

    RecordListModel *friends() const { return m_friends; }
    RecordListModel *onlineFriends() const { return m_online; }
    RecordListModel *incoming() const { return m_incoming; }
    RecordListModel *outgoing() const { return m_outgoing; }
    RecordListModel *blocked() const { return m_blocked; }
    int tab() const { return m_tab; }
    void setTab(int tab);
    bool loading() const { return m_loads.busy(); }
    QString errorText() const { return m_errorText; }

    Q_INVOKABLE void load();

    // The add row and the block row: the typed text is trimmed and lower-cased, and sent even
    // when empty (the service's refusal says what is wrong).
    Q_INVOKABLE void sendRequest(const QString &typed);
    Q_INVOKABLE void block(const QString &typed);

    // Row actions. Friend rows are counted in the list they are shown in (all or online).
    Q_INVOKABLE void removeFriend(RecordListModel *list, int row);
    Q_INVOKABLE void openDm(RecordListModel *list, int row);
    Q_INVOKABLE void accept(int incomingRow);
    Q_INVOKABLE void decline(int incomingRow);
    Q_INVOKABLE void cancel(int outgoingRow);
    Q_INVOKABLE void unblock(int blockedRow);

    void classBegin() override {}
    void componentComplete() override { load(); }

signals:
    void tabChanged();
    void loadingChanged();
    void errorTextChanged();
    void chatOpened(qint64 threadId, const QString &title);

private:
    enum class Action { SendRequest, Accept, Decline, Cancel, RemoveFriend, Block, Unblock };

    // One service action, then a reload when the service accepted it. `id` and `username`
    // are the action's argument (only the one it takes is read).
    void act(Action action, qint64 id, const QString &username);
    static QCoro::Task<> perform(ApiClient &client, Action action, qint64 id, QString username);
    // The action on the id of a listed record; a record without an integer id does nothing.
    void actOnRecord(Action action, const QCborValue &record);
    QCborValue friendAt(const RecordListModel *list, int row) const;

    void setErrorText(const QString &text);

    RecordListModel *m_friends;
    RecordListModel *m_online;
    RecordListModel *m_incoming;
    RecordListModel *m_outgoing;
    RecordListModel *m_blocked;
    int m_tab = 0;
    QString m_errorText;
    OperationRunner m_loads{this};   // its busy flag is `loading`
    OperationRunner m_actions{this}; // actions show no flag of their own, only their reload
};
