#pragma once

#include <QtGlobal>

class Database;

// Whether either of the two users has blocked the other. A block cuts every new contact in
// both directions, so most callers ask this rather than who blocked whom.
bool blockedEitherWay(const Database &db, qint64 a, qint64 b);
