#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Where a desktop workspace's chat pane stands, as a list of at most one row for a Repeater to
// build the pane from. The row is keyed on the pane's identity: another identity removes the
// row and inserts a new one, so the view destroys the old pane (its feed, its poll timer, its
// draft) before it builds the new one; the same identity with another title or topic changes the
// row in place and the pane stays. Both arrive in one change, so no binding of the old pane can
// see the new conversation's title.
//
// Roles: identity, conversationId, title, topic (empty for a conversation without one).
class ChatPaneSlot : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    enum Role { IdentityRole = Qt::UserRole + 1, ConversationIdRole, TitleRole, TopicRole };

    using QAbstractListModel::QAbstractListModel;

    bool empty() const { return m_identity.isEmpty(); }
    QString identity() const { return m_identity; }
    qint64 conversationId() const { return m_conversationId; }
    QString title() const { return m_title; }
    QString topic() const { return m_topic; }

    // An empty identity empties the slot.
    void show(const QString &identity, qint64 conversationId, const QString &title,
              const QString &topic = QString());
    void clear() { show(QString(), 0, QString()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void emptyChanged();

private:
    QString m_identity;
    qint64 m_conversationId = 0;
    QString m_title;
    QString m_topic;
};
