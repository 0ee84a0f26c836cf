#pragma once

#include <QHostAddress>
#include <QString>

#include <memory>

#include "clock.h"
#include "db/database.h"
#include "db/wal_checkpointer.h"
#include "http/api_server.h"
#include "http/http_front.h"
#include "http/router.h"
#include "http/worker_pool.h"
#include "store/accounts.h"
#include "store/channels.h"
#include "store/direct_messages.h"
#include "store/friends.h"
#include "store/presence.h"
#include "store/server_members.h"
#include "store/servers.h"
#include "store/sessions.h"

class DemoChatter;
class SteadyPoster;
struct ServiceOptions;
struct TlsFiles;

// Everything the service is, wired together: database, account and session stores, presence,
// direct messages, friends, servers and their channels, the routes, and the HTTPS front that
// serves them. The front runs on a network thread of its own and password hashing on worker
// threads; everything else, storage included, stays on the thread that made this object.
class ChatService
{
public:
    // Throws DatabaseError when the database cannot be opened. The clock is every store's,
    // so that a test running the whole service can move time instead of waiting.
    explicit ChatService(const ServiceOptions &options, Clock clock = systemClock());
    ~ChatService();

    // The bound port (the chosen one when asked for 0), or 0 when listening failed.
    quint16 listen(const TlsFiles &tls, const QHostAddress &address, quint16 port);

    Database &database() { return m_db; }

private:
    Database m_db;
    WalCheckpointer m_checkpointer;
    Accounts m_accounts;
    Sessions m_sessions;
    Presence m_presence;
    DirectMessages m_directMessages;
    Friends m_friends;
    Servers m_servers;
    ServerMembers m_serverMembers;
    Channels m_channels;
    WorkerPool m_passwordWork;
    Router m_router;
    std::unique_ptr<ApiServer> m_server;
    // After the server: stopped first, so that no request reaches a server that is gone.
    std::unique_ptr<HttpFront> m_front;
    // Last, so it is gone before the stores its posts go through.
    std::unique_ptr<DemoChatter> m_demoChatter;
    std::unique_ptr<SteadyPoster> m_poster;
};
