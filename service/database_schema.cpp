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
    };
    return steps;
}
