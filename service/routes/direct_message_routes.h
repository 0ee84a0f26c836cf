#pragma once

class Router;
class DirectMessages;

// dm/threads, dm/threads/{id}/messages (GET and POST), dm/messages/delete, dm/open,
// dm/groups, dm/threads/{id}/leave.
void addDirectMessageRoutes(Router &router, DirectMessages &messages);
