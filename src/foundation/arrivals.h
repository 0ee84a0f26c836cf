#pragma once

#include <QObject>
#include <QString>

// What one poll brought into one shown conversation from other people.
struct Arrival
{
    QString conversation; // the same for every view of one conversation ("dm-12", "ch-4")
    QString place;        // "#generale" for a channel; empty where the author says it all
    QString author;       // username of the first new message; empty when it names none
    QString text;         // that message's body
    int more = 0;         // how many further new messages of others came with it
    bool mention = false; // that message names the user: it is the first one that does
};

// Where the feeds say what happened in the conversations they show, for whoever above them
// tells the user: the feeds know nothing of windows or notifications, and a client without a
// listener (a test of the views, a tool) simply has nobody to tell.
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

signals:
    void arrived(const Arrival &arrival);
    void viewClosed(const QString &conversation);

private:
    Arrivals() = default;
};
