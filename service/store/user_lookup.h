#pragma once

#include <QString>

class Database;

struct UserRef
{
    qint64 id = 0;
    QString username;
};

// The user with exactly this name; ApiError 404 when there is none. Names are matched as
// stored (lower case): callers send what the user typed, already lower-cased by the client.
UserRef userNamed(const Database &db, const QString &username);
