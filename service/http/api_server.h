#pragma once

#include <QObject>

#include "http/http_front.h"

class Router;
class Sessions;
class Presence;

// Turns each request into a routed ApiCall, checks the bearer token where the route asks
// for one, and answers with the handler's reply or the error as JSON. It lives on the thread
// that owns the routes and the storage; requests reach it from the network thread and go
// back through Respond, at once or, for a route that waits on a worker, later.
class ApiServer : public QObject
{
public:
    ApiServer(const Router &router, Sessions &sessions, Presence &presence,
              QObject *parent = nullptr);

    void serve(const HttpRequest &request, const HttpFront::Respond &respond);

private:
    const Router &m_router;
    Sessions &m_sessions;
    Presence &m_presence;
};
