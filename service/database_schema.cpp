#include "database_schema.h"

const QList<QStringList> &schemaMigrations()
{
    static const QList<QStringList> steps = {
        // 1: accounts and their sign-in tokens.
        {
            QStringLiteral(R"(CREATE TABLE users (
                id INTEGER PRIMARY KEY,
                username TEXT NOT NULL UNIQUE,
                email TEXT NOT NULL UNIQUE COLLATE NOCASE,
                password_hash TEXT NOT NULL,
                role TEXT NOT NULL DEFAULT 'user',
                created_at INTEGER NOT NULL,
                last_seen INTEGER))"),
            // Only the SHA-256 of a token is kept: a copy of the database signs nobody in.
            QStringLiteral(R"(CREATE TABLE sessions (
                token_hash BLOB PRIMARY KEY,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL,
                expires_at INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX sessions_by_user ON sessions(user_id)"),
        },
        // 2: direct-message threads, their members and messages.
        {
            // A one-to-one thread keeps its pair ordered (user_low < user_high) under a unique
            // key, so opening the same conversation twice can never make two threads. Groups
            // leave both empty; SQLite lets NULLs repeat under UNIQUE.
            QStringLiteral(R"(CREATE TABLE dm_threads (
                id INTEGER PRIMARY KEY,
                is_group INTEGER NOT NULL CHECK (is_group IN (0, 1)),
                name TEXT NOT NULL DEFAULT '',
                user_low INTEGER REFERENCES users(id) ON DELETE CASCADE,
                user_high INTEGER REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL,
                last_activity INTEGER NOT NULL,
                UNIQUE (user_low, user_high),
                CHECK (is_group = 1 OR user_low < user_high)))"),
            // Leaving sets left_at instead of deleting the row: the thread vanishes from the
            // leaver's list, while a one-to-one thread can still be found and reopened.
            QStringLiteral(R"(CREATE TABLE dm_members (
                thread_id INTEGER NOT NULL REFERENCES dm_threads(id) ON DELETE CASCADE,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                joined_at INTEGER NOT NULL,
                left_at INTEGER,
                PRIMARY KEY (thread_id, user_id)))"),
            QStringLiteral("CREATE INDEX dm_members_by_user ON dm_members(user_id)"),
            // AUTOINCREMENT: a deleted message's id is never handed out again, so ids keep
            // growing with time and the client's "newer than the last one shown" stays true.
            QStringLiteral(R"(CREATE TABLE dm_messages (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                thread_id INTEGER NOT NULL REFERENCES dm_threads(id) ON DELETE CASCADE,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                body TEXT NOT NULL,
                created_at INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX dm_messages_by_thread ON dm_messages(thread_id, id)"),
        },
        // 3: friendships, pending friend requests and blocks.
        {
            // Only pending requests live here; answering or cancelling one deletes it.
            QStringLiteral(R"(CREATE TABLE friend_requests (
                id INTEGER PRIMARY KEY,
                sender_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                receiver_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL,
                UNIQUE (sender_id, receiver_id),
                CHECK (sender_id <> receiver_id)))"),
            QStringLiteral("CREATE INDEX friend_requests_by_receiver ON friend_requests(receiver_id)"),
            // One row per pair, ordered, so a friendship cannot exist twice in two directions.
            QStringLiteral(R"(CREATE TABLE friendships (
                user_low INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                user_high INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL,
                PRIMARY KEY (user_low, user_high),
                CHECK (user_low < user_high)))"),
            QStringLiteral("CREATE INDEX friendships_by_high ON friendships(user_high)"),
            QStringLiteral(R"(CREATE TABLE blocks (
                blocker_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                blocked_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL,
                PRIMARY KEY (blocker_id, blocked_id),
                CHECK (blocker_id <> blocked_id)))"),
            QStringLiteral("CREATE INDEX blocks_by_blocked ON blocks(blocked_id)"),
        },
    };
    return steps;
}
