#include "chat_service.h"

#include <QDir>

#include "account_routes.h"
#include "direct_message_routes.h"
#include "friend_routes.h"
#include "service_options.h"
#include "tls_files.h"

ChatService::ChatService(const ServiceOptions &options)
    : m_db(QDir(options.dataDir).filePath(QStringLiteral("murvo.sqlite")))
    , m_accounts(m_db)
    , m_sessions(m_db, options.tokenLifetimeSeconds)
    , m_presence(m_db)
    , m_directMessages(m_db, m_presence)
    , m_friends(m_db, m_presence)
{
    addAccountRoutes(m_router, m_accounts, m_sessions);
    addDirectMessageRoutes(m_router, m_directMessages);
    addFriendRoutes(m_router, m_friends);
    m_server = std::make_unique<ApiServer>(m_router, m_sessions, m_presence);
}

ChatService::~ChatService() = default;

quint16 ChatService::listen(const TlsFiles &tls, const QHostAddress &address, quint16 port)
{
    // Qt 6.4 takes the TLS identity before listen(); the server then only speaks HTTPS.
    m_server->sslSetup(tls.certificate, tls.key);
    return m_server->listen(address, port);
}
