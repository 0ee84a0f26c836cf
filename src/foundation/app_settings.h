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

    std::chrono::milliseconds attemptTimeout{15000};   // one request attempt
    std::chrono::milliseconds tokenReadTimeout{10000}; // reading the stored session at start
    std::chrono::milliseconds pollInterval{5000};      // open conversations look for news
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
