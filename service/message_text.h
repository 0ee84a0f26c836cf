#pragma once

#include <QDateTime>
#include <QString>

// What a posted message may be, for threads and channels alike.
namespace MessageText {

constexpr qsizetype maxCharacters = 4000;

// The text as stored: trimmed, non-empty and at most maxCharacters characters (code points,
// so an emoji counts once); ApiError 400 otherwise.
QString accepted(const QString &body);

// created_at as the client receives it. The client shows it unchanged, so it is written in
// one fixed, readable form: ISO 8601 in UTC.
inline QString timestamp(qint64 secondsSinceEpoch)
{
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC).toString(Qt::ISODate);
}

} // namespace MessageText
