#pragma once

#include <QString>
#include <QThread>

// Moves the write-ahead log's pages into the database file from a thread of its own, on its
// own connection. SQLite otherwise checkpoints inside whichever commit crosses the log's size
// limit, and that checkpoint's fsyncs (tens of milliseconds on a virtual disk) stall every
// request queued behind it on the service's one thread. A passive checkpoint waits for
// nobody, so it never holds up the service's reads or writes either.
class WalCheckpointer : public QThread
{
public:
    explicit WalCheckpointer(QString databasePath, int intervalMs = 1000)
        : m_path(std::move(databasePath)), m_intervalMs(intervalMs)
    {
    }
    ~WalCheckpointer() override;

protected:
    void run() override;

private:
    QString m_path;
    int m_intervalMs;
};
