#pragma once

#include <QAbstractHttpServer>

class Router;
class Sessions;
class Presence;

// The HTTPS front: turns each request into a routed ApiCall, checks the bearer token where
// the route asks for one, and writes the handler's answer or the error as JSON. Every answer
// is written before handleRequest returns; Qt 6.4's server must never be answered later.
class ApiServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    static constexpr qsizetype maxBodyBytes = 1024 * 1024;

    ApiServer(const Router &router, Sessions &sessions, Presence &presence,
              QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const Router &m_router;
    Sessions &m_sessions;
    Presence &m_presence;
};
