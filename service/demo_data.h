#pragma once

#include <QString>

class Accounts;
class Database;
class DirectMessages;
class Friends;

// The demo world a fresh `--demo` database starts with: the demo account, its friends,
// requests, a block, and conversations to scroll through.
namespace DemoData {

inline constexpr auto mainEmail = "demo@murvo.local";
inline constexpr auto chattyFriend = "giulia";

// Fills the database through the same stores the routes use, all in one transaction, and
// only when it has no users yet, so a restart keeps what was there. True when it seeded.
bool seedIfEmpty(Database &db, Accounts &accounts, DirectMessages &messages, Friends &friends,
                 const QString &password);

// A short chat line for the chatty friend to post now and then.
QString randomChatLine();

} // namespace DemoData
