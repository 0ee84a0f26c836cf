#pragma once

class Router;
class Friends;

// friends, friends/requests (GET and POST), friends/respond, friends/cancel, friends/remove,
// friends/block, friends/unblock, friends/blocked.
void addFriendRoutes(Router &router, Friends &friends);
