/*
 * Assembles the service: stores over one database, routes over the stores, a server over the
 * routes and a network front that feeds it. Construction prepares all of this, including optional
 * demo data and background posting, but no port is bound until listen is called. Requests arrive
 * on the network thread and are queued to the server's thread, where the handlers and stores are
 * used.
 */
#include "chat_service.h"

#include <QDir>

#include <stdexcept>

#include "demo/demo_chatter.h"
#include "demo/demo_data.h"
#include "http/api_error.h"
#include "http/tls_files.h"
#include "routes/account_routes.h"
#include "routes/channel_routes.h"
#include "routes/direct_message_routes.h"
#include "routes/friend_routes.h"
#include "routes/server_routes.h"
#include "service_options.h"
#include "steady_poster.h"

// Members are initialised in the header's declaration order, whatever the order here. The database
// must stay ahead of the stores that take a reference to it.
ChatService::ChatService(const ServiceOptions &options, Clock clock)
    : m_db(QDir(options.dataDir).filePath(QStringLiteral("murvo.sqlite")))
    , m_checkpointer(QDir(options.dataDir).filePath(QStringLiteral("murvo.sqlite")))
    , m_accounts(m_db)
    , m_sessions(m_db, options.tokenLifetimeSeconds, clock)
    , m_presence(m_db, clock)
    , m_directMessages(m_db, m_presence, clock)
    , m_friends(m_db, m_presence, clock)
    , m_servers(m_db, clock)
    , m_serverMembers(m_db, m_presence, clock)
    , m_channels(m_db, clock)
    , m_passwordWork(WorkerPool::defaultWorkers(), options.passwordQueue)
{
    addAccountRoutes(m_router, m_accounts, m_sessions, m_passwordWork);
    addDirectMessageRoutes(m_router, m_directMessages);
    addFriendRoutes(m_router, m_friends);
    addServerRoutes(m_router, m_servers, m_serverMembers);
    addChannelRoutes(m_router, m_channels);
    // Made before the front, whose callback captures its raw pointer.
    m_server = std::make_unique<ApiServer>(m_router, m_sessions, m_presence);
    HttpFront::Limits limits;
    limits.stall = std::chrono::milliseconds(options.stallTimeoutMs);
    // Called on the network thread: the request crosses over to the server's thread, and
    // Respond takes the answer back.
    m_front = std::make_unique<HttpFront>(limits, [server = m_server.get()](HttpRequest request,
                                                                            HttpFront::Respond respond) {
        // Queued, so the callback returns before the request is served; that is why the request
        // and the respond function are moved into the closure. With the server as context, the
        // call runs on its thread, and Qt drops calls still pending if it is destroyed.
        QMetaObject::invokeMethod(
            server, [server, request = std::move(request), respond = std::move(respond)] {
                server->serve(request, respond);
            },
            Qt::QueuedConnection);
    });
    m_checkpointer.start();

    // Seeding comes before the chatter is made, so a refused seed ends construction with no
    // chatter started.
    if (options.demo) {
        try {
            const DemoData::Stores stores{m_accounts, m_directMessages, m_friends,
                                          m_servers,  m_serverMembers,  m_channels};
            DemoData::seedIfEmpty(m_db, stores, options.demoPassword);
        } catch (const ApiError &refused) {
            // A store refusing the seed (a --demo-password too short, say) must stop the start
            // with its reason, not with the generic text of a refused request.
            throw std::runtime_error("demo data refused: " + refused.message().toStdString());
        }
        m_demoChatter = std::make_unique<DemoChatter>(
            DemoChatter::Stores{m_db, m_presence, m_directMessages, m_channels}, options.demoChatIntervalSeconds);
    }
    // Zero or a negative interval means no poster at all.
    if (options.postEveryMs > 0)
        m_poster = std::make_unique<SteadyPoster>(
            m_db, m_channels, m_directMessages,
            SteadyPoster::Plan{options.postEveryMs, options.postAs, options.postChannel, options.postThread});
}

// Defined here because the header only forward-declares DemoChatter and SteadyPoster, and
// unique_ptr needs the complete types to delete them.
ChatService::~ChatService() = default;

quint16 ChatService::listen(const TlsFiles &tls, const QHostAddress &address, quint16 port)
{
    return m_front->listen(tls, address, port);
}
