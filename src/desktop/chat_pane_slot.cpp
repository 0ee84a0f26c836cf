/*
 * Presents the open conversation as a list model of one row, or none when nothing is open. show()
 * compares identities: the same one updates title and topic in place, while another removes the
 * row and inserts a new one, so that a view drops its old delegate and builds a fresh one.
 */
#include "desktop/chat_pane_slot.h"

void ChatPaneSlot::show(const QString &identity, qint64 conversationId, const QString &title, const QString &topic)
{
    // conversationId is not compared here, so an identity must keep the same id while it is shown.
    if (identity == m_identity) {
        if (identity.isEmpty())
            return;
        QList<int> changed;
        if (title != m_title) {
            m_title = title;
            changed.append(TitleRole);
        }
        if (topic != m_topic) {
            m_topic = topic;
            changed.append(TopicRole);
        }
        if (!changed.isEmpty())
            emit dataChanged(index(0), index(0), changed);
        return;
    }
    const bool wasEmpty = empty();
    if (!wasEmpty) {
        // The fields change between the begin and end calls, as views may read the model again as
        // soon as the end call signals.
        beginRemoveRows(QModelIndex(), 0, 0);
        m_identity.clear();
        m_conversationId = 0;
        m_title.clear();
        m_topic.clear();
        endRemoveRows();
    }
    if (!identity.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_identity = identity;
        m_conversationId = conversationId;
        m_title = title;
        m_topic = topic;
        endInsertRows();
    }
    // Going from one conversation straight to another leaves this silent, since the slot was
    // filled before and after.
    if (empty() != wasEmpty)
        emit emptyChanged();
}

int ChatPaneSlot::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || empty() ? 0 : 1;
}

QVariant ChatPaneSlot::data(const QModelIndex &index, int role) const
{
    // Row 0 is out of range while the slot is empty, so a stale index gets an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case IdentityRole:
        return m_identity;
    case ConversationIdRole:
        return QVariant::fromValue(m_conversationId);
    case TitleRole:
        return m_title;
    case TopicRole:
        return m_topic;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatPaneSlot::roleNames() const
{
    return {{IdentityRole, "identity"}, {ConversationIdRole, "conversationId"}, {TitleRole, "title"}, {TopicRole, "topic"}};
}
