#pragma once

#include <QString>
#include <QTimer>

class Channels;
class Database;
class DirectMessages;

// For soak runs against a service on loopback: one numbered line every interval from one user
// into a channel and a direct-message thread, at a steady pace, as a busy conversation would
// bring them. Who posts and where are looked up at every line, so they may be made after the
// start (a benchmark seeds its data into the running service); until they exist, whenever
// the service refuses the line, and while the database stays locked by another connection,
// the line is skipped.
class SteadyPoster
{
public:
    struct Plan
    {
        int intervalMs = 0;
        QString author;
        qint64 channelId = 0; // 0: none
        qint64 threadId = 0;  // 0: none
    };

    SteadyPoster(Database &db, Channels &channels, DirectMessages &messages, const Plan &plan);

private:
    void post();
    // The author's id, or 0 when nobody has that name (yet).
    qint64 authorId() const;

    Database &m_db;
    Channels &m_channels;
    DirectMessages &m_messages;
    Plan m_plan;
    qint64 m_lines = 0;
    QTimer m_timer;
};
