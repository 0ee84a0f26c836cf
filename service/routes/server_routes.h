#pragma once

class Router;
class Servers;
class ServerMembers;

// servers (GET and POST), servers/{id}, servers/{id}/leave, servers/{id}/invites, invites/join,
// servers/{id}/members, servers/{id}/roles, servers/{id}/roles/assign, servers/{id}/kick,
// servers/{id}/ban.
void addServerRoutes(Router &router, Servers &servers, ServerMembers &members);
