#include "desktop/chat_pane_slot.h"

void ChatPaneSlot::show(const QString &identity, qint64 conversationId, const QString &title)
{
    if (identity == m_identity) {
        if (identity.isEmpty() || title == m_title)
            return;
        m_title = title;
        emit dataChanged(index(0), index(0), {TitleRole});
        return;
    }
    const bool wasEmpty = empty();
    if (!wasEmpty) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_identity.clear();
        m_conversationId = 0;
        m_title.clear();
        endRemoveRows();
    }
    if (!identity.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, 0);
        m_identity = identity;
        m_conversationId = conversationId;
        m_title = title;
        endInsertRows();
    }
    if (empty() != wasEmpty)
        emit emptyChanged();
}

int ChatPaneSlot::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || empty() ? 0 : 1;
}

QVariant ChatPaneSlot::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case IdentityRole:
        return m_identity;
    case ConversationIdRole:
        return QVariant::fromValue(m_conversationId);
    case TitleRole:
        return m_title;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatPaneSlot::roleNames() const
{
    return {{IdentityRole, "identity"}, {ConversationIdRole, "conversationId"}, {TitleRole, "title"}};
}
