#include "screens/friends/friends_screen_state.h"

#include <QCborArray>
#include <QPointer>

#include "client/api_client.h"
#include "client/failure_text.h"
#include "records/record_error.h"
#include "records/records.h"
#include "chat/avatar.h"

namespace {

// "@" and the username as text, for every kind of row.
QVariant handle(const QCborValue &record)
{
    return QVariant(QLatin1Char('@') + records::text(record, u"username"));
}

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

} // namespace

FriendsScreenState::FriendsScreenState(QObject *parent)
    : QObject(parent)
    , m_friends(new RecordListModel(friendRoles(), this))
    , m_online(new RecordListModel(friendRoles(), this))
    , m_incoming(new RecordListModel(titleRoles(), this))
    , m_outgoing(new RecordListModel(titleRoles(), this))
    , m_blocked(new RecordListModel(titleRoles(), this))
{
}

void FriendsScreenState::setTab(int tab)
{
    if (tab < 0 || tab > 3 || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void FriendsScreenState::load()
{
    runLoad();
}

void FriendsScreenState::sendRequest(const QString &typed)
{
    act(Action::SendRequest, 0, typed.trimmed().toLower());
}

void FriendsScreenState::block(const QString &typed)
{
    act(Action::Block, 0, typed.trimmed().toLower());
}

QCborValue FriendsScreenState::friendAt(const RecordListModel *list, int row) const
{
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
    runOpenDm(records::text(friendRecord, u"username"));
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

void FriendsScreenState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void FriendsScreenState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

QCoro::Task<> FriendsScreenState::runLoad()
{
    QPointer<FriendsScreenState> self(this);
    setLoading(true);
    setErrorText(QString());
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const QCborArray friends = co_await client.friends();
        const QCborMap requests = co_await client.friendRequests();
        const QCborArray blocked = co_await client.blocked();
        if (!self)
            co_return;
        // All four lists change together, and only when all three answers arrived.
        QCborArray online;
        for (const QCborValue &friendRecord : friends) {
            if (records::isOne(friendRecord, u"online"))
                online.append(friendRecord);
        }
        const QCborValue requestsValue(requests);
        m_friends->replace(friends);
        m_online->replace(online);
        m_incoming->replace(records::list(requestsValue, u"incoming"));
        m_outgoing->replace(records::list(requestsValue, u"outgoing"));
        m_blocked->replace(blocked);
    } catch (...) {
        if (!self)
            co_return;
        setErrorText(failureText(std::current_exception()));
    }
    setLoading(false);
}

QCoro::Task<> FriendsScreenState::act(Action action, qint64 id, QString username)
{
    QPointer<FriendsScreenState> self(this);
    try {
        ApiClient client = co_await ApiClient::fromSession();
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
    } catch (const ApiException &failure) {
        if (self)
            emit message(failure.message());
        co_return;
    } catch (...) {
        // Only a refusal is the user's to read; anything else leaves the screen as it was.
        co_return;
    }
    if (self)
        co_await runLoad();
}

QCoro::Task<> FriendsScreenState::runOpenDm(QString username)
{
    QPointer<FriendsScreenState> self(this);
    try {
        ApiClient client = co_await ApiClient::fromSession();
        const qint64 threadId = co_await client.openDm(username);
        if (!self)
            co_return;
        emit chatOpened(threadId, QLatin1Char('@') + username);
    } catch (const ApiException &failure) {
        if (self)
            emit message(failure.message());
    } catch (...) {
    }
}
