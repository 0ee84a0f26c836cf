#pragma once

#include <QCborValue>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "client/operation_runner.h"
#include "desktop/chat_pane_slot.h"
#include "records/record_list_model.h"

// The server workspace of the desktop layout: the bar of the user's servers, and for the
// selected one its channel column, the chat pane of the selected channel and its members split
// by presence. Besides talking in channels, creating a server is its one action. Loads report
// nothing: what failed to load stays as it was.
//
// Every selection of a server (a chip, the first load, a new server) starts a new generation;
// the answers of a server load apply only while their generation is still the current one, so
// a slow answer for an earlier selection never lands under a later one, nor does an earlier
// load of the same server overwrite the reload that a second tap on its chip asked for.
class ServerDesktopState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString me READ me NOTIFY meChanged)
    // Roles: serverId (undefined when the record has no integer id), name.
    Q_PROPERTY(RecordListModel *servers READ servers CONSTANT)
    Q_PROPERTY(bool hasSelectedServer READ hasSelectedServer NOTIFY selectedServerChanged)
    Q_PROPERTY(qint64 selectedServer READ selectedServer NOTIFY selectedServerChanged) // 0 without one
    // Whether the selected server's detail has arrived; until then its channel column waits.
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY hasDetailChanged)
    // The channel column's rows: roles kind ("heading" or "channel"), key, channelId, name, topic.
    Q_PROPERTY(RecordListModel *channels READ channels CONSTANT)
    // The member column's rows, as it shows them: the "Online" heading, the online members, the
    // "Offline" heading, the offline members, each group in the service's order. Roles: kind
    // ("heading" or "member"), key, group ("online" or "offline"), label (a heading's text),
    // username.
    Q_PROPERTY(RecordListModel *memberRows READ memberRows CONSTANT)
    Q_PROPERTY(bool hasSelectedChannel READ hasSelectedChannel NOTIFY selectedChannelChanged)
    Q_PROPERTY(qint64 selectedChannel READ selectedChannel NOTIFY selectedChannelChanged) // 0 without one
    // The pane of the selected channel, keyed "ch-<id>"; empty while the selected channel is not
    // one of the detail's.
    Q_PROPERTY(ChatPaneSlot *pane READ pane CONSTANT)

public:
    explicit ServerDesktopState(QObject *parent = nullptr);

    QString me() const { return m_me; }
    RecordListModel *servers() const { return m_servers; }
    bool hasSelectedServer() const { return m_server.has_value(); }
    qint64 selectedServer() const { return m_server.value_or(0); }
    bool hasDetail() const { return m_detail.has_value(); }
    RecordListModel *channels() const { return m_channels; }
    RecordListModel *memberRows() const { return m_memberRows; }
    bool hasSelectedChannel() const { return m_channel.has_value(); }
    qint64 selectedChannel() const { return m_channel.value_or(0); }
    ChatPaneSlot *pane() const { return m_pane; }

    // The user and the server list; selects the first server when none is selected yet.
    Q_INVOKABLE void loadServers();
    // The selected server's detail and members.
    Q_INVOKABLE void loadServer();
    // A tap on a chip, the selected one included: that server is shown again from its load.
    Q_INVOKABLE void selectServer(const QVariant &serverId);
    Q_INVOKABLE void selectChannel(const QVariant &channelId);
    // Alt+Up / Alt+Down: selects the channel before (step -1) or after (step 1) the selected one
    // in the column, headings stepped over, as a click on its row would (see adjacentRow).
    // Returns that row of the channel column, or -1 when the selection stays.
    Q_INVOKABLE int selectAdjacentChannel(int step);
    // The dialog's name, trimmed here again; empty sends nothing.
    Q_INVOKABLE void createServer(const QString &name);

    void classBegin() override {}
    void componentComplete() override { loadServers(); }

signals:
    void meChanged();
    void selectedServerChanged();
    void hasDetailChanged();
    void selectedChannelChanged();

private:
    struct Changes;

    // Selects the server with no channel and no detail yet, as one change, and starts its
    // generation; the caller loads it.
    void choose(qint64 serverId);
    void applyServer(const QCborValue &detail, const QCborArray &members);
    void setChannel(std::optional<qint64> channelId, Changes &changes);
    void setDetail(std::optional<QCborValue> detail, Changes &changes);
    void emitChanges(const Changes &changes);
    // Puts the selected channel's pane in the chat area again after the detail or the selection
    // changed.
    void updatePane();

    RecordListModel *m_servers;
    RecordListModel *m_channels;
    RecordListModel *m_memberRows;
    ChatPaneSlot *m_pane;
    OperationRunner m_loads{this};
    OperationRunner m_actions{this};
    QString m_me;
    std::optional<qint64> m_server;
    std::optional<QCborValue> m_detail;
    std::optional<qint64> m_channel;
    quint64 m_generation = 0;
};
