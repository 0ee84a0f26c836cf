#include "feed/message_list_model.h"

#include <algorithm>

#include "foundation/mention.h"
#include "records/records.h"

namespace {

const QString ownLabel = QStringLiteral("Tu");

} // namespace

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

void MessageListModel::setMissingAuthor(const QString &text)
{
    if (m_missingAuthor == text)
        return;
    m_missingAuthor = text;
    if (!m_messages.isEmpty())
        emit dataChanged(index(0), index(count() - 1));
}

void MessageListModel::setMe(const std::optional<QString> &me)
{
    if (m_me == me)
        return;
    m_me = me;
    if (!m_messages.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {OwnRole, AuthorLabelRole, MentionRole});
}

qint64 MessageListModel::firstId() const
{
    return records::id(m_messages.value(0));
}

std::optional<qint64> MessageListModel::newestId() const
{
    for (qsizetype row = m_messages.size() - 1; row >= 0; --row) {
        const QCborValue id = records::field(m_messages.at(row), u"id");
        if (id.isInteger())
            return id.toInteger();
    }
    return std::nullopt;
}

void MessageListModel::replaceAll(const QCborArray &messages)
{
    const int before = count();
    beginResetModel();
    m_messages.clear();
    m_messages.reserve(messages.size());
    for (const QCborValue &message : messages)
        m_messages.append(message);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void MessageListModel::append(const QList<QCborValue> &messages)
{
    if (messages.isEmpty())
        return;
    const int first = count();
    beginInsertRows({}, first, first + int(messages.size()) - 1);
    m_messages.append(messages);
    endInsertRows();
    emit countChanged();
}

void MessageListModel::prepend(const QList<QCborValue> &messages)
{
    if (messages.isEmpty())
        return;
    const bool hadRows = !m_messages.isEmpty();
    beginInsertRows({}, 0, int(messages.size()) - 1);
    m_messages.insert(0, messages.size(), QCborValue());
    std::copy(messages.cbegin(), messages.cend(), m_messages.begin());
    endInsertRows();
    // The former first row now has a message above it: it may join that author's run.
    if (hadRows)
        rowChanged(messages.size());
    emit countChanged();
}

void MessageListModel::removeFirst(qsizetype count)
{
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

int MessageListModel::removeId(qint64 id)
{
    int removed = 0;
    // From the end, in runs, so that every removal is one contiguous range.
    for (qsizetype row = m_messages.size() - 1; row >= 0;) {
        const QCborValue messageId = records::field(m_messages.at(row), u"id");
        if (!messageId.isInteger() || messageId.toInteger() != id) {
            --row;
            continue;
        }
        qsizetype first = row;
        while (first > 0) {
            const QCborValue above = records::field(m_messages.at(first - 1), u"id");
            if (!above.isInteger() || above.toInteger() != id)
                break;
            --first;
        }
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
    return parent.isValid() ? 0 : count();
}

QString MessageListModel::authorName(const QCborValue &message) const
{
    return records::text(message, u"username", m_missingAuthor);
}

bool MessageListModel::isOwn(const QCborValue &message) const
{
    // A message that names no author is nobody's, whatever me is.
    const QCborValue username = records::field(message, u"username");
    if (!m_me || username.isUndefined() || username.isNull())
        return false;
    return records::toText(username) == *m_me;
}

bool MessageListModel::continues(qsizetype row) const
{
    if (row < 1)
        return false;
    return records::text(m_messages.at(row - 1), u"username") == authorName(m_messages.at(row));
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QCborValue &message = m_messages.at(index.row());
    switch (role) {
    case MessageIdRole: {
        const QCborValue id = records::field(message, u"id");
        return id.isInteger() ? QVariant(id.toInteger()) : QVariant();
    }
    case BodyRole:
        return records::text(message, u"body");
    case CreatedAtRole:
        return records::text(message, u"created_at");
    case AuthorNameRole:
        return authorName(message);
    case AuthorLabelRole: {
        if (isOwn(message))
            return ownLabel;
        // The phone screens name no author for a message that carries none.
        const QCborValue username = records::field(message, u"username");
        if ((username.isUndefined() || username.isNull()) && m_missingAuthor.isEmpty())
            return QString();
        return QStringLiteral("@") + authorName(message);
    }
    case OwnRole:
        return isOwn(message);
    case ContinuationRole:
        return continues(index.row());
    case MentionRole:
        return m_me && !isOwn(message) && mentions(records::text(message, u"body"), *m_me);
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
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, {ContinuationRole});
}
