#pragma once

#include <QAbstractListModel>
#include <QCborArray>
#include <QCborValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The messages a view shows, oldest first, exactly as the service sent them (never sorted,
// never de-duplicated). Rows change incrementally. Of each record only what a row shows is
// kept, read once on arrival the way records:: reads it: a decoded JSON object with every key
// the service sends costs over twice as much, and a view may hold thousands of messages. What
// depends on the signed-in user or the view is worked out when the view asks for it.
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
    // A row's integer id (none for anything else), its body, and its author's username as
    // text (empty when it has none), as records:: reads them from the message.
    std::optional<qint64> idAt(qsizetype row) const { return m_messages.at(row).id; }
    QString bodyAt(qsizetype row) const { return m_messages.at(row).body; }
    QString usernameAt(qsizetype row) const;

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
    struct Message
    {
        // How the record gave its username: missing or null, as text (a string, or a number
        // or a boolean in words), or as something with no text (an object, an array).
        enum class Username : quint8 { Missing, Text, NoText };

        std::optional<qint64> id;
        QString body;
        QString createdAt;
        QString username; // the text; empty unless Username::Text
        Username usernameKind = Username::Missing;
    };

    Message stored(const QCborValue &record);
    QList<Message> storedAll(const QList<QCborValue> &records);
    QString authorName(const Message &message) const;
    bool isOwn(const Message &message) const;
    bool continues(qsizetype row) const;
    void rowChanged(qsizetype row);

    QList<Message> m_messages;
    // One copy of each author's name, shared by all of their messages.
    QSet<QString> m_usernames;
    QString m_missingAuthor;
    std::optional<QString> m_me;
};
