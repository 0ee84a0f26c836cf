/*
 * Loads the server list, then the detail and members of one chosen server, and turns them into
 * column rows and a chat pane. choose() empties the channel, the detail and the pane; loadServer()
 * must come after it, because it asks for the server and remembers the generation that choose()
 * set. applyServer() then fills everything from the answer. The setters only note what changed in
 * a Changes value, and emitChanges() sends the signals once the fields agree.
 */
#include "desktop/server_desktop_state.h"

#include <QCborArray>
#include <QCborMap>

#include <utility>

#include "client/api_client.h"
#include "desktop/adjacent_row.h"
#include "records/records.h"
#include "domain/channel_rows.h"
#include "domain/server_loading.h"

namespace {

// Reads the maps that appendGroup() writes, so the field names must match on both sides. A heading
// has no username and a member has no label.
RecordListModel *makeMemberRowModel(QObject *parent)
{
    // The returned function keeps the bare pointer, so key must outlive the model, as a string
    // literal does.
    const auto text = [](const char *key) {
        return [key](const QCborValue &row) { return QVariant(records::text(row, QString::fromLatin1(key))); };
    };
    return new RecordListModel({{"kind", text("kind")},
                                {"key", text("key")},
                                {"group", text("group")},
                                {"label", text("label")},
                                {"username", text("username")}},
                               [](const QCborValue &row) { return QVariant(records::text(row, u"key")); }, parent);
}

// One group of the member column: its heading with the count, then its members. Members are
// keyed by their place in the group, which a reload keeps for everyone above a change.
void appendGroup(QCborArray &rows, const QString &group, const QString &title, const QCborArray &members)
{
    QCborMap heading;
    heading.insert(QStringLiteral("kind"), QStringLiteral("heading"));
    heading.insert(QStringLiteral("key"), QStringLiteral("h-") + group);
    heading.insert(QStringLiteral("group"), group);
    // Three members under "Online" give "ONLINE — 3". An empty group still gets its heading, with
    // a count of 0.
    heading.insert(QStringLiteral("label"), QStringLiteral("%1 \u2014 %2").arg(title).arg(members.size()).toUpper());
    rows.append(heading);
    for (qsizetype i = 0; i < members.size(); ++i) {
        QCborMap member;
        member.insert(QStringLiteral("kind"), QStringLiteral("member"));
        // The third online member is "m-online-2". The group is part of the key because both
        // groups count from 0.
        member.insert(QStringLiteral("key"), QStringLiteral("m-%1-%2").arg(group).arg(i));
        member.insert(QStringLiteral("group"), group);
        member.insert(QStringLiteral("username"), records::text(members.at(i), u"username"));
        rows.append(member);
    }
}

} // namespace

// Which properties changed in one update; their signals go out together once every field holds
// its new value.
struct ServerDesktopState::Changes
{
    // Set when a detail arrives or goes away, not when one detail replaces another.
    bool detail = false;
    bool channel = false;
};

ServerDesktopState::ServerDesktopState(QObject *parent)
    : QObject(parent)
    , m_servers(new RecordListModel(
          {
              {"serverId", records::idVariant},
              {"name", [](const QCborValue &server) { return QVariant(records::text(server, u"name")); }},
          },
          records::idVariant, this))
    , m_channels(makeChannelRowModel(this))
    , m_memberRows(makeMemberRowModel(this))
    , m_pane(new ChatPaneSlot(this))
{
}

void ServerDesktopState::loadServers()
{
    m_loads.read(
        [](ApiClient &client) { return fetchSignedInList(client, &ApiClient::myServers); },
        [this](SignedInList loaded) {
            // Compared before m_me is overwritten; the signal waits until the server list is
            // replaced too, so its handlers see both new values.
            const bool meChanges = loaded.me != m_me;
            m_me = loaded.me;
            m_servers->replace(loaded.list);
            if (meChanges)
                emit meChanged();
            // A selection already made stands, and a reload of the bar does not load that server
            // again.
            if (m_server || loaded.list.isEmpty())
                return;
            // A first server without an integer id could never be loaded: nothing is selected.
            if (const std::optional<qint64> first = records::optionalId(loaded.list.first())) {
                choose(*first);
                loadServer();
            }
        },
        // Nothing is said; the bar keeps what it had.
        nullptr);
}

void ServerDesktopState::loadServer()
{
    if (!m_server)
        return;
    const qint64 serverId = *m_server;
    // Kept with the request: asked under generation 4 and answered under 5, the answer is dropped.
    const quint64 generation = m_generation;
    m_loads.read(
        [serverId](ApiClient &client) { return fetchServerContents(client, serverId); },
        [this, generation](ServerContents loaded) {
            if (generation == m_generation)
                applyServer(loaded.detail, loaded.members);
        },
        // The channel column keeps waiting until the chip is tapped again.
        nullptr);
}

void ServerDesktopState::selectServer(const QVariant &serverId)
{
    if (const std::optional<qint64> id = records::idFromView(serverId)) {
        choose(*id);
        loadServer();
    }
}

void ServerDesktopState::selectChannel(const QVariant &channelId)
{
    const std::optional<qint64> id = records::idFromView(channelId);
    if (!id)
        return;
    Changes changes;
    // Any integer id is accepted; if the detail has no such channel, updatePane() leaves the pane
    // empty.
    setChannel(id, changes);
    emitChanges(changes);
    updatePane();
}

int ServerDesktopState::selectAdjacentChannel(int step)
{
    // Only channels of a detail that has arrived can be opened.
    if (!m_detail)
        return -1;
    QList<std::optional<qint64>> ids;
    // Headings stay in the list as empty entries so that positions match the column's rows:
    // heading, 7, heading, 9 becomes none, 7, none, 9, and a step down from 7 returns row 3.
    for (const QCborValue &row : m_channels->records())
        ids.append(records::text(row, u"kind") == u"channel" ? records::optionalId(row) : std::nullopt);
    const std::optional<int> row = adjacentRow(ids, m_channel, step);
    if (!row)
        return -1;
    Changes changes;
    setChannel(ids.at(*row), changes);
    emitChanges(changes);
    updatePane();
    return *row;
}

void ServerDesktopState::createServer(const QString &name)
{
    ::createServer(m_actions, name, [this](qint64 serverId, const QString &) {
        // Chosen before either load, so that loadServer() asks for the new server and the answer
        // of loadServers() finds a selection and does not pick the first server instead.
        choose(serverId);
        // The bar learns of the new chip; the column and the pane of its channels.
        loadServers();
        loadServer();
    });
}

void ServerDesktopState::choose(qint64 serverId)
{
    ++m_generation;
    // False when the selected server is chosen again; its channel and detail are dropped all the
    // same, only selectedServerChanged stays out.
    const bool serverChanges = m_server != serverId;
    m_server = serverId;
    Changes changes;
    setChannel(std::nullopt, changes);
    setDetail(std::nullopt, changes);
    // Emptied ahead of the signals below, so their handlers never find the new server beside a
    // pane of the old one.
    updatePane();
    if (serverChanges)
        emit selectedServerChanged();
    emitChanges(changes);
}

void ServerDesktopState::applyServer(const QCborValue &detail, const QCborArray &members)
{
    QCborArray online;
    QCborArray offline;
    for (const QCborValue &member : members)
        (records::isOne(member, u"online") ? online : offline).append(member);

    const QCborArray channels = records::list(detail, u"channels");
    // The selected channel survives a reload if it is still there, otherwise the first one with an
    // integer id is taken. With channels 3, 7, 9, a selected 7 stays, while a selected 8 or no
    // selection gives 3. First means first in the detail's list, which can differ from the
    // column's top row, since the column puts uncategorised channels above the rest.
    std::optional<qint64> kept;
    std::optional<qint64> first;
    for (const QCborValue &channel : channels) {
        const std::optional<qint64> id = records::optionalId(channel);
        if (!id)
            continue;
        if (!first)
            first = id;
        if (m_channel && *id == *m_channel)
            kept = id;
    }

    Changes changes;
    setDetail(detail, changes);
    QCborArray rows;
    appendGroup(rows, QStringLiteral("online"), QStringLiteral("Online"), online);
    appendGroup(rows, QStringLiteral("offline"), QStringLiteral("Offline"), offline);
    m_memberRows->replace(rows);
    setChannel(kept ? kept : first, changes);
    // Needs the new detail and the new channel both in place, and comes before the signals so that
    // handlers see the matching pane.
    updatePane();
    emitChanges(changes);
}

void ServerDesktopState::setChannel(std::optional<qint64> channelId, Changes &changes)
{
    if (m_channel == channelId)
        return;
    m_channel = channelId;
    changes.channel = true;
}

void ServerDesktopState::setDetail(std::optional<QCborValue> detail, Changes &changes)
{
    if (!detail && !m_detail)
        return;
    // Must be compared before the move below overwrites m_detail. The |= keeps a change already
    // noted in the same update.
    changes.detail |= detail.has_value() != m_detail.has_value();
    m_detail = std::move(detail);
    // The channel rows are derived from the detail, so they are replaced together with it; without
    // a detail the column is empty.
    m_channels->replace(m_detail ? channelRows(*m_detail, deskChannelRules) : QCborArray());
}

void ServerDesktopState::emitChanges(const Changes &changes)
{
    if (changes.detail)
        emit hasDetailChanged();
    if (changes.channel)
        emit selectedChannelChanged();
}

void ServerDesktopState::updatePane()
{
    // Stays empty without a detail, without a selected channel, or when no channel of the detail
    // has the selected id.
    std::optional<QCborValue> shown;
    if (m_detail && m_channel) {
        // When the service repeats an id, the last channel with it is the one shown.
        for (const QCborValue &channel : records::list(*m_detail, u"channels")) {
            if (records::optionalId(channel) == m_channel)
                shown = channel;
        }
    }
    if (shown) {
        // Channel 7 named "general" gets the key "ch-7" and the title "#general". A reload that
        // renames it keeps the key, so the pane is updated in place.
        m_pane->show(QStringLiteral("ch-%1").arg(*m_channel), *m_channel,
                     QStringLiteral("#") + records::text(*shown, u"name"), records::text(*shown, u"topic"));
    } else {
        m_pane->clear();
    }
}
