#pragma once

#include <QString>

class Accounts;
class Channels;
class Database;
class DirectMessages;
class Friends;
class ServerMembers;
class Servers;

// The demo world a fresh `--demo` database starts with: the demo account, its friends,
// requests, a block, conversations to scroll through, a server of the demo user's with
// categories, channels and members talking in them, and someone else's server where the demo
// user is a plain member. Only the two talkers below are ever online; the others stay offline.
namespace DemoData {

inline constexpr auto mainEmail = "demo@murvo.local";
inline constexpr auto chattyFriend = "giulia";
// The demo user's server, and who keeps talking in which of its channels.
inline constexpr auto serverName = "Amici di Murvo";
inline constexpr auto chattyChannel = "generale";
inline constexpr auto channelTalker = "marco";
// Sara's server: the demo user may read, write and leave there, but not moderate.
inline constexpr auto memberServerName = "Cucina italiana";

struct Stores
{
    Accounts &accounts;
    DirectMessages &messages;
    Friends &friends;
    Servers &servers;
    ServerMembers &members;
    Channels &channels;
};

// Fills the database through the same stores the routes use, all in one transaction, and
// only when it has no users yet, so a restart keeps what was there. True when it seeded.
bool seedIfEmpty(Database &db, const Stores &stores, const QString &password);

// A short chat line for the chatty friend to post now and then.
QString randomChatLine();

} // namespace DemoData
