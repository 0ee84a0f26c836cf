#pragma once

class Router;
class Channels;

// servers/{id}/channels, channels/{id}/messages (GET and POST), channels/messages/delete.
void addChannelRoutes(Router &router, Channels &channels);
