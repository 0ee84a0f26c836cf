#include "db/database_schema.h"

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
        // 4: servers with their roles, members, bans and invites; channel categories, channels
        // and channel messages.
        {
            QStringLiteral(R"(CREATE TABLE servers (
                id INTEGER PRIMARY KEY,
                name TEXT NOT NULL,
                owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                created_at INTEGER NOT NULL))"),
            // Every server has exactly one everyone role, which every member holds without a
            // row in member_roles; is_admin marks the roles that may moderate.
            QStringLiteral(R"(CREATE TABLE server_roles (
                id INTEGER PRIMARY KEY,
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL,
                is_everyone INTEGER NOT NULL DEFAULT 0 CHECK (is_everyone IN (0, 1)),
                is_admin INTEGER NOT NULL DEFAULT 0 CHECK (is_admin IN (0, 1)),
                position INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX server_roles_by_server ON server_roles(server_id, position)"),
            QStringLiteral("CREATE UNIQUE INDEX server_roles_one_everyone ON server_roles(server_id) "
                           "WHERE is_everyone = 1"),
            QStringLiteral(R"(CREATE TABLE server_members (
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                joined_at INTEGER NOT NULL,
                PRIMARY KEY (server_id, user_id)))"),
            QStringLiteral("CREATE INDEX server_members_by_user ON server_members(user_id)"),
            // Tied to the membership, so leaving, a kick or a ban takes the roles with it.
            QStringLiteral(R"(CREATE TABLE member_roles (
                server_id INTEGER NOT NULL,
                user_id INTEGER NOT NULL,
                role_id INTEGER NOT NULL REFERENCES server_roles(id) ON DELETE CASCADE,
                PRIMARY KEY (server_id, user_id, role_id),
                FOREIGN KEY (server_id, user_id) REFERENCES server_members(server_id, user_id)
                    ON DELETE CASCADE))"),
            QStringLiteral("CREATE INDEX member_roles_by_role ON member_roles(role_id)"),
            QStringLiteral(R"(CREATE TABLE server_bans (
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                banned_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
                created_at INTEGER NOT NULL,
                PRIMARY KEY (server_id, user_id)))"),
            QStringLiteral(R"(CREATE TABLE invites (
                code TEXT PRIMARY KEY,
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
                created_at INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX invites_by_server ON invites(server_id)"),
            QStringLiteral(R"(CREATE TABLE channel_categories (
                id INTEGER PRIMARY KEY,
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                name TEXT NOT NULL,
                position INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX channel_categories_by_server ON channel_categories(server_id, position)"),
            // Names are unique within a server, as readers tell channels apart by "#name".
            QStringLiteral(R"(CREATE TABLE channels (
                id INTEGER PRIMARY KEY,
                server_id INTEGER NOT NULL REFERENCES servers(id) ON DELETE CASCADE,
                category_id INTEGER REFERENCES channel_categories(id) ON DELETE SET NULL,
                name TEXT NOT NULL,
                topic TEXT NOT NULL DEFAULT '',
                position INTEGER NOT NULL,
                created_at INTEGER NOT NULL,
                UNIQUE (server_id, name)))"),
            // AUTOINCREMENT for the same reason as dm_messages: ids never come back.
            QStringLiteral(R"(CREATE TABLE channel_messages (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                channel_id INTEGER NOT NULL REFERENCES channels(id) ON DELETE CASCADE,
                user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                body TEXT NOT NULL,
                created_at INTEGER NOT NULL))"),
            QStringLiteral("CREATE INDEX channel_messages_by_channel ON channel_messages(channel_id, id)"),
        },
    };
    return steps;
}
