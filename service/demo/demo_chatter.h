#pragma once

#include <QTimer>

class Channels;
class Database;
class DirectMessages;
class Presence;

// The demo's chatty friends: now and then one line into the demo user's thread with giulia
// and one into the demo server's channel from marco, each at a random wait so it reads like
// people typing. Whoever talks counts as online, as a person typing would, so the friends and
// member lists show someone online without any client signed in as them.
class DemoChatter
{
public:
    struct Stores
    {
        Database &db;
        Presence &presence;
        DirectMessages &messages;
        Channels &channels;
    };

    // Starts at once; the first lines come after one wait.
    DemoChatter(const Stores &stores, int intervalSeconds);

private:
    void schedule();
    void post();
    void postInThread();
    void postInChannel();
    // The user's id, or 0 when nobody has that name (any more).
    qint64 userId(const char *username) const;

    Stores m_stores;
    int m_intervalMs;
    QTimer m_timer;
};
