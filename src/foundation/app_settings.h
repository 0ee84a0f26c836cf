#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

// The few settings of the client, filled once at start-up from the command line and the
// environment. Tests shorten the time limits here; nothing else differs in a test.
struct AppSettings
{
    static constexpr const char *defaultHost = "murvo.app";

    QString host = QString::fromLatin1(defaultHost); // host[:port] of the chat service
    QString caFile;                                  // extra CA certificates (PEM) to trust
    bool notifications = true; // desktop notifications of messages that arrive in the background
    bool spellCheck = true;    // misspelt words marked in the composers
    // Where the spell checker looks for its dictionary; empty: the system's usual places.
    QStringList dictionaryFolders;
    bool tray = true;          // an icon in the system tray with the unread count, where there is a tray

    std::chrono::milliseconds attemptTimeout{15000};   // one request attempt
    std::chrono::milliseconds tokenReadTimeout{10000}; // reading the stored session at start
    std::chrono::milliseconds pollInterval{5000};      // open conversations look for news
    // The unread watcher reads the thread list this often; zero: no watcher, and nothing of what
    // it feeds (unread counts, tray count, notifications of threads not open, connection bar).
    std::chrono::milliseconds watchInterval{15000};
    // While the connection bar shows, the watcher tries again this often during its first
    // minute, and at the slow pace after that.
    std::chrono::milliseconds lostRetryInterval{5000};
    std::chrono::milliseconds lostSlowRetryInterval{30000};
    std::chrono::milliseconds lostFastRetryPeriod{60000};
    // How many older pages one poll fetches at most to close the gap after a burst; past them
    // it shows what it fetched, so one poll costs a bounded amount however long the view went
    // without polling.
    int pollGapPages = 20;
    // The most messages a view keeps while its list sits at the end: a conversation left open
    // for days would otherwise grow without bound. The oldest go; paging back brings them again.
    int viewMessageCap = 5000;

    // An answer longer than this is not read on; no answer of the service comes near it.
    qint64 maxAnswerBytes = 16 * 1024 * 1024;

    static AppSettings &instance();
};
