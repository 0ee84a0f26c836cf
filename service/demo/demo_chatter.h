#pragma once

#include <QTimer>

class Channels;
class Database;
class DirectMessages;

// The demo's chatty friends: now and then one line into the demo user's thread with giulia
// and one into the demo server's channel from marco, each at a random wait so it reads like
// people typing.
class DemoChatter
{
public:
    struct Stores
    {
        Database &db;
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

    Stores m_stores;
    int m_intervalMs;
    QTimer m_timer;
};
