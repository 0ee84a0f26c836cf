/*
 * Keeps a view's messages in m_messages as trimmed-down copies of the service's records, and
 * answers the view's role queries from them. Records enter through stored(), directly or by way of
 * storedAll(), which also lets messages of one author share a single name string. Each structural
 * change sits between Qt's begin and end calls, and countChanged follows once the rows are
 * consistent again. Whether a row continues its predecessor's run is computed on request, so
 * prepending or removing rows must also report the row whose predecessor changed, through
 * rowChanged().
 */
#include "feed/message_list_model.h"

#include <algorithm>

#include "foundation/mention.h"
#include "records/record_error.h"
#include "records/records.h"

namespace {

// Replaces "@name" in AuthorLabelRole only; AuthorNameRole still gives the username of an own
// message.
const QString ownLabel = QStringLiteral("Tu");

} // namespace

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

void MessageListModel::setMissingAuthor(const QString &text)
{
    if (m_missingAuthor == text)
        return;
    m_missingAuthor = text;
    // The signal names no roles, which means all of them: the text feeds the author name and
    // label, and continues() compares against it as well. With no rows, index(0) would be invalid,
    // hence the check.
    if (!m_messages.isEmpty())
        emit dataChanged(index(0), index(count() - 1));
}

void MessageListModel::setMe(const std::optional<QString> &me)
{
    if (m_me == me)
        return;
    m_me = me;
    // Only these three roles read m_me. A role that starts to depend on it must be added here, or
    // views keep showing its old value.
    if (!m_messages.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {OwnRole, AuthorLabelRole, MentionRole});
}

qint64 MessageListModel::firstId() const
{
    // An empty list throws as well, so callers that may have no messages check isEmpty() first.
    if (m_messages.isEmpty() || !m_messages.first().id)
        throw RecordError("record id is not an integer");
    return *m_messages.first().id;
}

std::optional<qint64> MessageListModel::newestId() const
{
    // Walks back from the end past messages without an integer id: for ids 4, 9, none it gives 9.
    // This is the last one in list order, not the largest.
    for (qsizetype row = m_messages.size() - 1; row >= 0; --row) {
        if (m_messages.at(row).id)
            return m_messages.at(row).id;
    }
    return std::nullopt;
}

QString MessageListModel::usernameAt(qsizetype row) const
{
    return m_messages.at(row).username;
}

MessageListModel::Message MessageListModel::stored(const QCborValue &record)
{
    Message message;
    message.id = records::optionalId(record);
    message.body = records::text(record, u"body");
    message.createdAt = records::text(record, u"created_at");
    // A missing key and an explicit null are treated alike. Numbers and booleans count as a name
    // in text form; an object or array leaves the username empty but is still kept apart from
    // Missing, because isOwn() and the label treat the two differently.
    const QCborValue username = records::field(record, u"username");
    if (username.isUndefined() || username.isNull()) {
        message.usernameKind = Message::Username::Missing;
    } else if (username.isString() || username.isInteger() || username.isDouble() || username.isBool()) {
        message.usernameKind = Message::Username::Text;
        const QString text = records::toText(username);
        // Takes the string already in the set when there is one, so that equal names share one
        // buffer through QString's implicit sharing instead of each holding its own.
        auto known = m_usernames.constFind(text);
        if (known == m_usernames.cend())
            known = m_usernames.insert(text);
        message.username = *known;
    } else {
        message.usernameKind = Message::Username::NoText;
    }
    return message;
}

QList<MessageListModel::Message> MessageListModel::storedAll(const QList<QCborValue> &records)
{
    QList<Message> messages;
    messages.reserve(records.size());
    for (const QCborValue &record : records)
        messages.append(stored(record));
    return messages;
}

void MessageListModel::replaceAll(const QCborArray &messages)
{
    const int before = count();
    beginResetModel();
    m_messages.clear();
    // Names are dropped only here; removing messages leaves theirs in the set until the next full
    // replacement.
    m_usernames.clear();
    m_messages.reserve(messages.size());
    for (const QCborValue &message : messages)
        m_messages.append(stored(message));
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void MessageListModel::append(const QList<QCborValue> &messages)
{
    if (messages.isEmpty())
        return;
    // Converted before beginInsertRows(), so the model is not in the middle of a change while
    // records are read. With 10 rows and 3 arrivals the new rows are 10 to 12. No older row needs
    // a continuation update, since a row looks only at the one above it.
    QList<Message> arrived = storedAll(messages);
    const int first = count();
    beginInsertRows({}, first, first + int(arrived.size()) - 1);
    m_messages.append(std::move(arrived));
    endInsertRows();
    emit countChanged();
}

void MessageListModel::prepend(const QList<QCborValue> &messages)
{
    if (messages.isEmpty())
        return;
    QList<Message> older = storedAll(messages);
    const bool hadRows = !m_messages.isEmpty();
    beginInsertRows({}, 0, int(older.size()) - 1);
    // Opens the whole gap with blank messages in one shift, then moves the converted ones into it.
    // Moving the elements leaves older.size() intact, and it is now the row of the former first
    // message: 3 prepended messages put it at row 3.
    m_messages.insert(0, older.size(), Message());
    std::move(older.begin(), older.end(), m_messages.begin());
    endInsertRows();
    // The former first row now has a message above it: it may join that author's run.
    if (hadRows)
        rowChanged(older.size());
    emit countChanged();
}

void MessageListModel::removeFirst(qsizetype count)
{
    // Asking for more than there is empties the list; zero and negative counts do nothing.
    count = std::min(count, m_messages.size());
    if (count <= 0)
        return;
    beginRemoveRows({}, 0, int(count) - 1);
    m_messages.remove(0, count);
    endRemoveRows();
    // The new first row has nothing above it: it starts its author's run.
    if (!m_messages.isEmpty())
        rowChanged(0);
    emit countChanged();
}

// For ids 7, 5, 5, 9, 5 and id 5, it removes row 4, then rows 1 to 2, leaving 7, 9 and returning
// 3. Working backwards keeps the row numbers still to be visited valid. Messages without an
// integer id never match, and countChanged is emitted once however many runs went.
int MessageListModel::removeId(qint64 id)
{
    int removed = 0;
    // From the end, in runs, so that every removal is one contiguous range.
    for (qsizetype row = m_messages.size() - 1; row >= 0;) {
        if (m_messages.at(row).id != id) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0 && m_messages.at(first - 1).id == id)
            --first;
        beginRemoveRows({}, int(first), int(row));
        m_messages.remove(first, row - first + 1);
        endRemoveRows();
        removed += int(row - first + 1);
        // The row that followed now follows another message: its run may start or end here.
        if (first < m_messages.size())
            rowChanged(first);
        row = first - 1;
    }
    if (removed > 0)
        emit countChanged();
    return removed;
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : count();
}

QString MessageListModel::authorName(const Message &message) const
{
    return message.usernameKind == Message::Username::Text ? message.username : m_missingAuthor;
}

bool MessageListModel::isOwn(const Message &message) const
{
    // A message that names no author is nobody's, whatever me is.
    if (!m_me || message.usernameKind == Message::Username::Missing)
        return false;
    return message.username == *m_me;
}

bool MessageListModel::continues(qsizetype row) const
{
    if (row < 1)
        return false;
    // The left side is the raw username, the right side the displayed name. Two adjacent messages
    // without a username therefore join when the missing-author text is empty, but not when it is
    // "?", since "" differs from "?".
    return m_messages.at(row - 1).username == authorName(m_messages.at(row));
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    // Stale or foreign indexes end here, before the unchecked row access below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Message &message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole:
        return message.id ? QVariant(*message.id) : QVariant();
    case BodyRole:
        return message.body;
    case CreatedAtRole:
        return message.createdAt;
    case AuthorNameRole:
        return authorName(message);
    case AuthorLabelRole:
        if (isOwn(message))
            return ownLabel;
        // The phone screens name no author for a message that carries none.
        if (message.usernameKind == Message::Username::Missing && m_missingAuthor.isEmpty())
            return QString();
        return QStringLiteral("@") + authorName(message);
    case OwnRole:
        return isOwn(message);
    case ContinuationRole:
        return continues(index.row());
    case MentionRole:
        // A user's own message is never a mention, even when its body holds their own "@name".
        return m_me && !isOwn(message) && mentions(message.body, *m_me);
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},
        {BodyRole, "body"},
        {CreatedAtRole, "createdAt"},
        {AuthorNameRole, "authorName"},
        {AuthorLabelRole, "authorLabel"},
        {OwnRole, "own"},
        {ContinuationRole, "continuation"},
        {MentionRole, "mention"},
    };
}

void MessageListModel::rowChanged(qsizetype row)
{
    // Reports only the continuation role, because nothing else about a row depends on its
    // neighbours. The row must exist, and the surrounding insert or remove must already have
    // ended.
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, {ContinuationRole});
}
