#pragma once

#include <QJsonObject>
#include <QString>

// What a posted message may be and how it is read back, for threads and channels alike.
namespace MessageText {

constexpr qsizetype maxCharacters = 4000;

// The text as stored: trimmed, non-empty and at most maxCharacters characters (code points,
// so an emoji counts once); ApiError 400 otherwise.
QString accepted(const QString &body);

// created_at as the client receives it. The client shows it unchanged, so it is written in
// one fixed, readable form: ISO 8601 in UTC, "2026-12-16T10:58:00Z", as QDateTime writes it.
QString timestamp(qint64 secondsSinceEpoch);

// One message as readers of threads and channels receive it.
inline QJsonObject record(qint64 id, const QString &username, const QString &body, qint64 createdAt)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("username"), username},
            {QStringLiteral("body"), body},
            {QStringLiteral("created_at"), timestamp(createdAt)}};
}

} // namespace MessageText
