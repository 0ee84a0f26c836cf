/*
 * Answers from the blocks table with one query that matches the pair in either order, hence the
 * double binding.
 */
#include "store/blocks.h"

#include "db/database.h"

bool blockedEitherWay(const Database &db, qint64 a, qint64 b)
{
    SqlStatement query = db.statement(QStringLiteral(
        "SELECT 1 FROM blocks WHERE (blocker_id = ? AND blocked_id = ?) "
        "OR (blocker_id = ? AND blocked_id = ?)"));
    query.bind(a).bind(b).bind(b).bind(a).exec();
    return query.next();
}
