#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <QCoro/QCoroTask>

#include "client/operation_runner.h"
#include "feed/conversation.h"
#include "feed/message_list_model.h"

// The behaviour every message view shares, written once: the full load of the newest page,
// the 5-second poll that appends newer messages (also into an empty list, and a burst larger
// than a page, paged back to what is shown), loading older ones in front, sending,
// deleting the user's own messages and asking the view to scroll to the end. The views
// (the direct-message screen, the channel screen, the desktop chat pane) only draw it.
//
// Messages of others that a poll appends, once the feed knows what it shows (after a full load
// or an earlier poll), are announced through Arrivals (foundation/), where the app decides
// whether to tell the user; those of a full load or an older page never are. A feed that
// announced something announces its view's end as well. Through the same hub a started feed
// says which conversation it shows and up to which message (whenever its newest message
// changes), that it went away, and that the user's message went out: what the unread state
// reads as "the conversation is open" and "read up to here".
//
// A view keeps at most AppSettings::viewMessageCap messages while its list sits at the end:
// when a poll appends past that, the oldest go, so a conversation left open for days stays the
// same size. Only there does the feed take away a message it showed (one scrolled far out of
// view); "Carica precedenti" pages them back as it pages back any other.
//
// Late answers never show a message twice: a poll appends only what is newer than the newest
// message shown when its answer arrives, and an older page puts in front only what is older
// than the oldest message shown when it arrives. Everything else the service returns is kept,
// except that a poll leaves out a message without an integer id: it has no place after the
// newest one shown.
class MessageFeed : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Conversation *conversation READ conversation WRITE setConversation NOTIFY conversationChanged)
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)
    // The phone screens learn who is signed in with each full load; the pane is told.
    Q_PROPERTY(bool identityFromService READ identityFromService WRITE setIdentityFromService NOTIFY settingsChanged)
    // The phone screens show a failed load; the pane stays silent.
    Q_PROPERTY(bool reportsLoadErrors READ reportsLoadErrors WRITE setReportsLoadErrors NOTIFY settingsChanged)
    // "?" in the pane, empty (no author) on the phone screens.
    Q_PROPERTY(QString missingAuthor READ missingAuthor WRITE setMissingAuthor NOTIFY settingsChanged)
    Q_PROPERTY(QString me READ me WRITE setMe NOTIFY meChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged) // empty: no error
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // Told by the view: its list is scrolled fully to the end (the newest message in sight).
    Q_PROPERTY(bool atEnd READ atEnd WRITE setAtEnd NOTIFY atEndChanged)

public:
    explicit MessageFeed(QObject *parent = nullptr);
    ~MessageFeed() override;

    Conversation *conversation() const { return m_conversation; }
    void setConversation(Conversation *conversation);
    MessageListModel *messages() const { return m_messages; }
    bool identityFromService() const { return m_identityFromService; }
    void setIdentityFromService(bool on);
    bool reportsLoadErrors() const { return m_reportsLoadErrors; }
    void setReportsLoadErrors(bool on);
    QString missingAuthor() const { return m_missingAuthor; }
    void setMissingAuthor(const QString &text);
    QString me() const { return m_me.value_or(QString()); }
    void setMe(const QString &me);
    bool loading() const { return m_loads.busy(); }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    QString draft() const { return m_draft; }
    void setDraft(const QString &draft);
    bool atEnd() const { return m_atEnd; }
    void setAtEnd(bool atEnd);

    // The first load and the poll timer; called by the view once it is shown (QML does it
    // on completion).
    Q_INVOKABLE void start();
    Q_INVOKABLE void reload();      // the full load of the newest page
    Q_INVOKABLE void loadOlder();   // the page before the oldest message shown
    Q_INVOKABLE void poll();
    Q_INVOKABLE void send();        // the draft, trimmed
    Q_INVOKABLE void remove(const QVariant &messageId);
    // The same conversation under a new title: empty at once, then a full load.
    Q_INVOKABLE void restart();

    // What the field keeps once `sent` (what it held when a send started) went out: when it
    // still begins with that text, the rest without the white space before it; otherwise the
    // field was changed meanwhile and stays as it is.
    static QString draftAfterSend(const QString &draft, const QString &sent);

    // Awaitable forms, for the operations that chain them and for tests: each ends once its
    // answer is in the list (or its failure reported).
    QCoro::Task<> fullLoad();
    QCoro::Task<> olderLoad();
    QCoro::Task<> pollOnce();
    QCoro::Task<> sendDraft();
    QCoro::Task<> removeMessage(qint64 messageId);

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void conversationChanged();
    void settingsChanged();
    void meChanged();
    void loadingChanged();
    void sendingChanged();
    void errorChanged();
    void draftChanged();
    void atEndChanged();
    // The view moves the list to its end after the next layout, if the list is in view.
    void jumpToEnd();
    // A send went through; the pane closes its emoji tray.
    void sent();

private:
    void setSending(bool on);
    void setError(const QString &error);
    void applyMe(std::optional<QString> me);
    void reportLoadFailure(const Failure &failure);
    void appendNewer(const QList<QCborValue> &fetched);
    void announceArrivals(qsizetype count);
    // Tells the hub what the view shows now, when that changed since it last said so.
    void announceShown();

    QPointer<Conversation> m_conversation;
    MessageListModel *m_messages;
    QTimer m_pollTimer;
    bool m_started = false;
    bool m_identityFromService = false;
    bool m_reportsLoadErrors = false;
    QString m_missingAuthor;
    std::optional<QString> m_me;
    QString m_error;
    QString m_draft;
    bool m_atEnd = false;
    bool m_sending = false; // from the send until its poll (and a full load after it) ended
    // What a poll appends is news only once the list held what was there before: a first poll
    // that fills a list whose full load failed brings history, not arrivals.
    bool m_pollsBringNews = false;
    QString m_announced; // the conversation whose arrivals were announced, if any
    QString m_shownKey;  // the conversation this view was announced to show, if any
    qint64 m_shownNewest = -1; // up to which message, as announced
    // Full loads, whose runner's busy flag is `loading`, apart from everything else.
    OperationRunner m_loads{this};
    OperationRunner m_ops{this};
};
