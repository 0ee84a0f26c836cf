#include "chat_service.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtDebug>

#include <stdexcept>

#include "demo/demo_data.h"
#include "http/api_error.h"
#include "http/tls_files.h"
#include "routes/account_routes.h"
#include "routes/channel_routes.h"
#include "routes/direct_message_routes.h"
#include "routes/friend_routes.h"
#include "routes/server_routes.h"
#include "service_options.h"

ChatService::ChatService(const ServiceOptions &options)
    : m_db(QDir(options.dataDir).filePath(QStringLiteral("murvo.sqlite")))
    , m_checkpointer(QDir(options.dataDir).filePath(QStringLiteral("murvo.sqlite")))
    , m_accounts(m_db)
    , m_sessions(m_db, options.tokenLifetimeSeconds)
    , m_presence(m_db)
    , m_directMessages(m_db, m_presence)
    , m_friends(m_db, m_presence)
    , m_servers(m_db)
    , m_serverMembers(m_db, m_presence)
    , m_channels(m_db)
    , m_passwordWork(WorkerPool::defaultWorkers(), options.passwordQueue)
{
    addAccountRoutes(m_router, m_accounts, m_sessions, m_passwordWork);
    addDirectMessageRoutes(m_router, m_directMessages);
    addFriendRoutes(m_router, m_friends);
    addServerRoutes(m_router, m_servers, m_serverMembers);
    addChannelRoutes(m_router, m_channels);
    m_server = std::make_unique<ApiServer>(m_router, m_sessions, m_presence);
    HttpFront::Limits limits;
    limits.stall = std::chrono::milliseconds(options.stallTimeoutMs);
    // Called on the network thread: the request crosses over to the server's thread, and
    // Respond takes the answer back.
    m_front = std::make_unique<HttpFront>(limits, [server = m_server.get()](HttpRequest request,
                                                                            HttpFront::Respond respond) {
        QMetaObject::invokeMethod(
            server, [server, request = std::move(request), respond = std::move(respond)] {
                server->serve(request, respond);
            },
            Qt::QueuedConnection);
    });
    m_checkpointer.start();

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
        m_demoChatIntervalMs = options.demoChatIntervalSeconds * 1000;
        m_demoChat.setSingleShot(true);
        QObject::connect(&m_demoChat, &QTimer::timeout, [this] { postDemoChat(); });
        scheduleDemoChat();
    }
}

void ChatService::scheduleDemoChat()
{
    // A random wait between the interval and twice it reads like a person typing, not a clock.
    m_demoChat.start(m_demoChatIntervalMs
                     + QRandomGenerator::global()->bounded(m_demoChatIntervalMs + 1));
}

void ChatService::postDemoChat()
{
    // Looked up each time: the demo user may have been renamed away or the thread left, and
    // then the friend simply stays quiet.
    SqlStatement ids = m_db.statement(QStringLiteral(
        "SELECT f.id, d.id FROM users f, users d WHERE f.username = ? AND d.email = ?"));
    ids.bind(QString::fromLatin1(DemoData::chattyFriend))
        .bind(QString::fromLatin1(DemoData::mainEmail))
        .exec();
    if (ids.next()) {
        const qint64 author = ids.value(0).toLongLong();
        const qint64 demo = ids.value(1).toLongLong();
        try {
            const qint64 thread = m_directMessages.open(demo, QString::fromLatin1(DemoData::chattyFriend));
            m_directMessages.send(author, thread, DemoData::randomChatLine());
        } catch (const ApiError &error) {
            qInfo("murvo-service: demo chat skipped: %s", qPrintable(error.message()));
        }
    }
    postDemoChannelChat();
    scheduleDemoChat();
}

void ChatService::postDemoChannelChat()
{
    // The same care as above: a talker kicked from the demo server, or the channel gone,
    // ends the chatter without ending the service.
    SqlStatement ids = m_db.statement(QStringLiteral(
        "SELECT c.id, t.id FROM channels c "
        "JOIN servers s ON s.id = c.server_id JOIN users o ON o.id = s.owner_id "
        "JOIN users t ON t.username = ? "
        "WHERE s.name = ? AND c.name = ? AND o.email = ?"));
    ids.bind(QString::fromLatin1(DemoData::channelTalker))
        .bind(QString::fromUtf8(DemoData::serverName))
        .bind(QString::fromLatin1(DemoData::chattyChannel))
        .bind(QString::fromLatin1(DemoData::mainEmail))
        .exec();
    if (!ids.next())
        return;
    try {
        m_channels.send(ids.value(1).toLongLong(), ids.value(0).toLongLong(), DemoData::randomChatLine());
    } catch (const ApiError &error) {
        qInfo("murvo-service: demo channel chat skipped: %s", qPrintable(error.message()));
    }
}

ChatService::~ChatService() = default;

quint16 ChatService::listen(const TlsFiles &tls, const QHostAddress &address, quint16 port)
{
    return m_front->listen(tls, address, port);
}
