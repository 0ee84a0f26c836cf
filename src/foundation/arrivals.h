#pragma once

#include <QObject>
#include <QString>

// What one poll (or one watch of the thread list) brought into one conversation from other
// people.
struct Arrival
{
    QString conversation; // the same for every view of one conversation ("dm-12", "ch-4")
    QString place;        // "#generale" for a channel; empty where the author says it all
    QString author;       // username of the first new message; empty when it names none
    QString text;         // that message's body
    int more = 0;         // how many further new messages of others came with it
    bool mention = false; // that message names the user: it is the first one that does
    // No view shows the conversation (the unread watcher found the messages): a click on the
    // notification opens it, instead of only bringing forward the window where it shows.
    bool opens = false;
};

// Where the feeds say what happened in the conversations they show, for whoever above them
// tells the user: the feeds know nothing of windows, notifications or unread counts, and a
// client without a listener (a test of the views, a tool) simply has nobody to tell.
class Arrivals : public QObject
{
    Q_OBJECT

public:
    // The one hub, for as long as the program runs.
    static Arrivals *instance();

    // Messages of others that a poll appended to a conversation the feed already showed.
    void announce(const Arrival &arrival) { emit arrived(arrival); }
    // A view whose arrivals were announced went away: nothing may lead the user to it any more.
    void announceViewClosed(const QString &conversation) { emit viewClosed(conversation); }

    // A view shows the conversation, up to the message newestId (0: none yet): when it starts,
    // and whenever a load, a poll or a send changed its newest message. `view` tells one view
    // from another and is never used for anything else (it may be on its way out).
    void announceShown(const QObject *view, const QString &conversation, qint64 newestId)
    {
        emit shown(view, conversation, newestId);
    }
    // A view that announced shown() went away (or shows another conversation now).
    void announceHidden(const QObject *view, const QString &conversation) { emit hidden(view, conversation); }
    // The user's message went out in the conversation.
    void announceSent(const QString &conversation) { emit sent(conversation); }

signals:
    void arrived(const Arrival &arrival);
    void viewClosed(const QString &conversation);
    void shown(const QObject *view, const QString &conversation, qint64 newestId);
    void hidden(const QObject *view, const QString &conversation);
    void sent(const QString &conversation);

private:
    Arrivals() = default;
};
