#pragma once

#include <QAbstractListModel>
#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The messages a view shows, oldest first, exactly as the service sent them (never sorted,
// never de-duplicated). Rows change incrementally; what a row shows is worked out from the
// stored record only when the view asks for it, so a long history costs no per-row objects.
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a MessageFeed")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1, // the integer id, or undefined when it is not one
        BodyRole,          // body as text
        CreatedAtRole,     // created_at as text, unchanged
        AuthorNameRole,    // username as text, or the missing-author text
        AuthorLabelRole,   // "Tu", "@" + author name, or empty when there is no author to name
        OwnRole,           // written by the signed-in user
        ContinuationRole,  // the previous message's username equals this author name
        MentionRole,       // someone else's message that names the signed-in user ("@name")
    };

    explicit MessageListModel(QObject *parent = nullptr);

    // What stands for a message without username: empty on the phone screens (no author),
    // "?" in the desktop pane.
    void setMissingAuthor(const QString &text);
    // The signed-in user's name; none makes nothing the user's own.
    void setMe(const std::optional<QString> &me);

    int count() const { return int(m_messages.size()); }
    bool isEmpty() const { return m_messages.isEmpty(); }
    const QCborValue &at(qsizetype row) const { return m_messages.at(row); }

    // The id of the oldest message: a RecordError when not an integer.
    qint64 firstId() const;
    // The id of the newest message that has an integer one; none when no message has.
    std::optional<qint64> newestId() const;

    void replaceAll(const QCborArray &messages);
    void append(const QList<QCborValue> &messages);
    void prepend(const QList<QCborValue> &messages);
    // Removes the oldest `count` messages.
    void removeFirst(qsizetype count);
    // Removes every message with this id; the number removed.
    int removeId(qint64 id);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QString authorName(const QCborValue &message) const;
    bool isOwn(const QCborValue &message) const;
    bool continues(qsizetype row) const;
    void rowChanged(qsizetype row);

    QList<QCborValue> m_messages;
    QString m_missingAuthor;
    std::optional<QString> m_me;
};
