/*
 * Feeds five list models from one load and sends the row and text actions of the friends screen.
 * fetchLists() gathers the answers into a FriendLists value, and load() copies it into the models.
 * Row actions take the record from a model, reduce it to its id in actOnRecord() and meet the
 * typed actions in act(), which runs perform() and then calls load() again. Opening a chat goes
 * its own way: it needs the username, not the id, and ends in a signal instead of a reload.
 */
#include "screens/friends/friends_screen_state.h"

#include <QCborArray>

#include "records/record_error.h"
#include "records/records.h"
#include "domain/avatar.h"

namespace {

// "@" and the username as text, for every kind of row.
QVariant handle(const QCborValue &record)
{
    return QVariant(QLatin1Char('@') + records::text(record, u"username"));
}

// Shared by the full and the online list, so a friend's row has the same roles in both.
QList<RecordListModel::Role> friendRoles()
{
    return {
        {"title", handle},
        {"avatarLetter", [](const QCborValue &f) { return QVariant(Avatar::letter(records::text(f, u"username"))); }},
        {"online", [](const QCborValue &f) { return QVariant(records::isOne(f, u"online")); }},
    };
}

QList<RecordListModel::Role> titleRoles()
{
    return {{"title", handle}};
}

// Everything a load shows; the lists change only once all three answers arrived and were
// read (a request list of the wrong type fails the whole load).
struct FriendLists
{
    QCborArray friends;
    QCborArray online;
    QCborArray incoming;
    QCborArray outgoing;
    QCborArray blocked;
};

// The three requests run one after another. An exception from any of them leaves the coroutine
// before co_return, so no half-filled value reaches the models.
QCoro::Task<FriendLists> fetchLists(ApiClient &client)
{
    FriendLists lists;
    lists.friends = co_await client.friends();
    const QCborMap requestAnswer = co_await client.friendRequests();
    lists.blocked = co_await client.blocked();
    const QCborValue requests(requestAnswer);
    // The online list is a filtered copy in the same order, so row numbers differ between the two:
    // with friends A online, B offline and C online, C is row 2 among all and row 1 among the
    // online. std::as_const keeps the loop from detaching the shared array.
    for (const QCborValue &friendRecord : std::as_const(lists.friends)) {
        if (records::isOne(friendRecord, u"online"))
            lists.online.append(friendRecord);
    }
    lists.incoming = records::list(requests, u"incoming");
    lists.outgoing = records::list(requests, u"outgoing");
    co_return lists;
}

} // namespace

FriendsScreenState::FriendsScreenState(QObject *parent)
    : QObject(parent)
    , m_friends(new RecordListModel(friendRoles(), this))
    , m_online(new RecordListModel(friendRoles(), this))
    , m_incoming(new RecordListModel(titleRoles(), this))
    , m_outgoing(new RecordListModel(titleRoles(), this))
    , m_blocked(new RecordListModel(titleRoles(), this))
{
    // Only the loading runner is connected, because loading() reads its busy flag alone.
    connect(&m_loads, &OperationRunner::busyChanged, this, &FriendsScreenState::loadingChanged);
}

void FriendsScreenState::setTab(int tab)
{
    // Tabs run from 0 to 3; -1 or 4 is ignored. Selecting the current tab emits nothing.
    if (tab < 0 || tab > 3 || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void FriendsScreenState::load()
{
    // An earlier message goes away as soon as a new attempt starts, not when it succeeds.
    setErrorText(QString());
    m_loads.read(fetchLists,
                 [this](const FriendLists &lists) {
                     m_friends->replace(lists.friends);
                     m_online->replace(lists.online);
                     m_incoming->replace(lists.incoming);
                     m_outgoing->replace(lists.outgoing);
                     m_blocked->replace(lists.blocked);
                 },
                 [this](const Failure &failure) { setErrorText(failure.text); });
}

void FriendsScreenState::sendRequest(const QString &typed)
{
    // The 0 only fills the id parameter, which this action never reads. Typing " Anna " sends
    // "anna".
    act(Action::SendRequest, 0, typed.trimmed().toLower());
}

void FriendsScreenState::block(const QString &typed)
{
    act(Action::Block, 0, typed.trimmed().toLower());
}

QCborValue FriendsScreenState::friendAt(const RecordListModel *list, int row) const
{
    // A row number means something only together with its list. Any other pointer, null included,
    // gives an undefined value, which both callers drop without sending anything.
    if (list != m_friends && list != m_online)
        return QCborValue(QCborValue::Undefined);
    return list->at(row);
}

void FriendsScreenState::removeFriend(RecordListModel *list, int row)
{
    actOnRecord(Action::RemoveFriend, friendAt(list, row));
}

void FriendsScreenState::openDm(RecordListModel *list, int row)
{
    const QCborValue friendRecord = friendAt(list, row);
    if (!friendRecord.isMap())
        return;
    // Sent exactly as the record holds it: a name from the service is not retyped.
    const QString username = records::text(friendRecord, u"username");
    // The username is copied into both lambdas, so the request and the chat title stay the same
    // even if a reload replaces the rows meanwhile.
    m_actions.act([username](ApiClient &client) { return client.openDm(username); },
                  [this, username](qint64 threadId) { emit chatOpened(threadId, QLatin1Char('@') + username); },
                  OperationRunner::refusalsToNotices);
}

void FriendsScreenState::accept(int incomingRow)
{
    actOnRecord(Action::Accept, m_incoming->at(incomingRow));
}

void FriendsScreenState::decline(int incomingRow)
{
    actOnRecord(Action::Decline, m_incoming->at(incomingRow));
}

void FriendsScreenState::cancel(int outgoingRow)
{
    actOnRecord(Action::Cancel, m_outgoing->at(outgoingRow));
}

void FriendsScreenState::unblock(int blockedRow)
{
    actOnRecord(Action::Unblock, m_blocked->at(blockedRow));
}

void FriendsScreenState::actOnRecord(Action action, const QCborValue &record)
{
    qint64 id = 0;
    try {
        id = records::id(record);
    } catch (const RecordError &) {
        // A row the service sent without a usable id: the action cannot name it, and the
        // user could not fix that, so nothing is said.
        return;
    }
    act(action, id, QString());
}

void FriendsScreenState::setErrorText(const QString &text)
{
    // Setting the same text again is silent, so a load that starts without an old error emits
    // nothing here.
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void FriendsScreenState::act(Action action, qint64 id, const QString &username)
{
    // Only a refusal is the user's to read; anything else leaves the screen as it was.
    m_actions.act([action, id, username](ApiClient &client) { return perform(client, action, id, username); },
                  [this] { load(); }, OperationRunner::refusalsToNotices);
}

// The username is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle once the call is suspended.
QCoro::Task<> FriendsScreenState::perform(ApiClient &client, Action action, qint64 id, QString username)
{
    // There is no default case, so the compiler can warn when a new Action has no branch here.
    switch (action) {
    case Action::SendRequest:
        co_await client.sendFriendRequest(username);
        break;
    case Action::Accept:
        co_await client.respondRequest(id, true);
        break;
    case Action::Decline:
        co_await client.respondRequest(id, false);
        break;
    case Action::Cancel:
        co_await client.cancelRequest(id);
        break;
    case Action::RemoveFriend:
        co_await client.removeFriend(id);
        break;
    case Action::Block:
        co_await client.blockUser(username);
        break;
    case Action::Unblock:
        co_await client.unblockUser(id);
        break;
    }
}
