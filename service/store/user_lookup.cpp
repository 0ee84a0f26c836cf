/*
 * Looks a user up by bound name: the first row becomes the UserRef, and an empty result throws the
 * 404 instead.
 */
#include "store/user_lookup.h"

#include "db/database.h"
#include "http/api_error.h"

UserRef userNamed(const Database &db, const QString &username)
{
    SqlStatement query = db.statement(QStringLiteral("SELECT id, username FROM users WHERE username = ?"));
    query.bind(username).exec();
    if (!query.next())
        throw ApiError::notFound(QStringLiteral("Utente non trovato."));
    return {query.value(0).toLongLong(), query.value(1).toString()};
}
