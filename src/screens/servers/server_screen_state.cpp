/*
 * Loads one server's detail and members into models and sends the actions taken on it. load()
 * stores the detail, from which the title and the channel rows are derived. Creating a channel and
 * moderating a member end in another load(), while an invite and leaving end in a signal.
 * openMemberSheet() hands the member's id to the view, which passes it back to assignRole(),
 * kick() or ban().
 */
#include "screens/servers/server_screen_state.h"

#include <QCborArray>
#include <QCborMap>

#include <optional>

#include "domain/avatar.h"
#include "client/api_client.h"
#include "records/records.h"
#include "domain/channel_rows.h"
#include "domain/server_loading.h"

namespace {

// Last resort of title(), when the text it has chosen is empty.
const QString noTitle = QStringLiteral("Server");

// The roles the sheet offers. A role that could not be sent back (no integer id) fails the
// whole list, like any other failure of the request.
QCoro::Task<QCborArray> fetchOfferedRoles(ApiClient &client, qint64 serverId)
{
    const QCborArray all = co_await client.serverRoles(serverId);
    QCborArray offered;
    for (const QCborValue &role : all) {
        // This role is skipped before the id check below, so a missing id on it does not fail the
        // list.
        if (records::isOne(role, u"is_everyone"))
            continue;
        (void)records::id(role);
        offered.append(role);
    }
    co_return offered;
}

QString username(const QCborValue &member)
{
    return records::text(member, u"username");
}

// A member online with the roles text "Admin" reads "Online · Admin"; without roles it is just
// "Online", with no trailing separator.
QString memberSubtitle(const QCborValue &member)
{
    QString subtitle = records::isOne(member, u"online") ? QStringLiteral("Online") : QStringLiteral("Offline");
    const QString roles = records::text(member, u"roles");
    if (!roles.isEmpty())
        subtitle += QStringLiteral(" · ") + roles;
    return subtitle;
}

} // namespace

ServerScreenState::ServerScreenState(QObject *parent)
    : QObject(parent)
    , m_channels(makeChannelRowModel(this))
    , m_members(new RecordListModel(
          {
              {"memberId", records::idVariant},
              {"title", [](const QCborValue &m) { return QVariant(QLatin1Char('@') + username(m)); }},
              {"subtitle", [](const QCborValue &m) { return QVariant(memberSubtitle(m)); }},
              {"online", [](const QCborValue &m) { return QVariant(records::isOne(m, u"online")); }},
              {"avatarLetter", [](const QCborValue &m) { return QVariant(Avatar::letter(username(m))); }},
          },
          records::idVariant, this))
    , m_roles(new RecordListModel(
          {
              {"roleId", records::idVariant},
              {"name", [](const QCborValue &role) { return QVariant(records::text(role, u"name")); }},
          },
          records::idVariant, this))
{
    connect(&m_loads, &OperationRunner::busyChanged, this, &ServerScreenState::loadingChanged);
}

// Only stores the id and notifies. What is on screen stays until load() is called.
void ServerScreenState::setServerId(qint64 serverId)
{
    if (m_serverId == serverId)
        return;
    m_serverId = serverId;
    emit serverIdChanged();
}

void ServerScreenState::setName(const QString &name)
{
    if (m_name == name)
        return;
    // The title is compared before and after, because a name from the loaded detail hides this
    // one: the name then changes while the title does not, and titleChanged() must stay silent.
    const QString before = title();
    m_name = name;
    emit nameChanged();
    if (title() != before)
        emit titleChanged();
}

QString ServerScreenState::title() const
{
    // Only a missing or null name falls back to m_name. Opened as "Club", a server without a name
    // in its record stays "Club", but one whose name is an empty string shows "Server".
    const QCborValue serverName = records::field(records::field(m_detail, u"server"), u"name");
    const QString chosen = serverName.isUndefined() || serverName.isNull() ? m_name : records::toText(serverName);
    return chosen.isEmpty() ? noTitle : chosen;
}

void ServerScreenState::load()
{
    setErrorText(QString());
    // Copied here so that the request keeps the id it was started with, even if the property
    // changes before it runs.
    const qint64 serverId = m_serverId;
    m_loads.read([serverId](ApiClient &client) { return fetchServerContents(client, serverId); },
                 [this](ServerContents contents) {
                     // Both values derive from m_detail, so they must be taken before it is
                     // overwritten.
                     const QString before = title();
                     const bool hadDetail = hasDetail();
                     m_detail = QCborValue(contents.detail);
                     // The rows are built from the detail just stored, so this has to follow the
                     // assignment.
                     m_channels->replace(channelRows(m_detail, phoneChannelRules));
                     m_members->replace(contents.members);
                     // Announces only the step from no detail to a first one; later loads reach
                     // the view through the models and the title.
                     if (!hadDetail)
                         emit detailChanged();
                     if (title() != before)
                         emit titleChanged();
                 },
                 [this](const Failure &failure) { setErrorText(failure.text); });
}

void ServerScreenState::createChannel(const QString &text)
{
    // " General " is sent as "general"; text made only of spaces becomes empty and stops below.
    const QString channelName = text.trimmed().toLower();
    if (channelName.isEmpty())
        return;
    const qint64 serverId = m_serverId;
    // The number in the answer is not used: the new channel appears through the reload.
    m_actions.act([serverId, channelName](ApiClient &client) { return client.createChannel(serverId, channelName); },
                  [this](qint64) { load(); }, OperationRunner::refusalsToNotices);
}

void ServerScreenState::invite()
{
    const qint64 serverId = m_serverId;
    m_actions.act([serverId](ApiClient &client) { return client.createInvite(serverId); },
                  [this](QString code) { emit inviteReady(code); }, OperationRunner::refusalsToNotices);
}

void ServerScreenState::leave()
{
    const qint64 serverId = m_serverId;
    m_actions.act([serverId](ApiClient &client) { return client.leaveServer(serverId); },
                  [this](QCborMap) { emit left(); }, OperationRunner::refusalsToNotices);
}

void ServerScreenState::openMemberSheet(int row)
{
    const QCborValue member = m_members->at(row);
    if (member.isUndefined())
        return;
    // Id and name are taken from the row now, since a reload may put another member at this row
    // before the roles arrive.
    const QVariant memberId = records::idVariant(member);
    const QString name = username(member);
    const qint64 serverId = m_serverId;
    // Emptied before the request, so roles from an earlier sheet do not linger while the new ones
    // are on their way.
    m_roles->replace({});
    m_reads.read([serverId](ApiClient &client) { return fetchOfferedRoles(client, serverId); },
                 [this, memberId, name](QCborArray offered) {
                     // The list is filled before the signal, so a sheet opened by it finds its
                     // roles in place.
                     m_roles->replace(offered);
                     emit memberSheetReady(memberId, name);
                 },
                 [this, memberId, name](const Failure &) {
                     // The sheet still opens: kicking and banning need no role.
                     m_roles->replace({});
                     emit memberSheetReady(memberId, name);
                 });
}

// A template because each caller's lambda has its own type. Its body stands in this source file,
// so it can be used only from here. The answer's content is ignored; the reload shows the effect.
template <typename Work>
void ServerScreenState::moderate(Work work)
{
    m_actions.act(std::move(work), [this](QCborMap) { load(); }, OperationRunner::refusalsToNotices);
}

void ServerScreenState::assignRole(const QVariant &memberId, const QVariant &roleId)
{
    // Ids come back from QML as variants. Both must convert before anything is sent.
    const std::optional<qint64> member = records::idFromView(memberId);
    const std::optional<qint64> role = records::idFromView(roleId);
    if (!member || !role)
        return;
    const qint64 serverId = m_serverId;
    // The role goes before the member in this call. Both are plain qint64 values, so the compiler
    // would not notice a swap.
    moderate([serverId, role = *role, member = *member](ApiClient &client) {
        return client.assignRole(serverId, role, member);
    });
}

void ServerScreenState::kick(const QVariant &memberId)
{
    const std::optional<qint64> member = records::idFromView(memberId);
    if (!member)
        return;
    // The sheet's member is acted on in the server current at this moment, captured by value for
    // the request.
    const qint64 serverId = m_serverId;
    moderate([serverId, member = *member](ApiClient &client) { return client.kickMember(serverId, member); });
}

void ServerScreenState::ban(const QVariant &memberId)
{
    const std::optional<qint64> member = records::idFromView(memberId);
    if (!member)
        return;
    const qint64 serverId = m_serverId;
    moderate([serverId, member = *member](ApiClient &client) { return client.banMember(serverId, member); });
}

void ServerScreenState::setErrorText(const QString &text)
{
    // Guards the notification, so clearing an already empty error at the start of a load emits
    // nothing.
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}
