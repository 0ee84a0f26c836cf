#pragma once

#include <QByteArray>
#include <QCborValue>

// Compact JSON in UTF-8: no spaces, object keys in insertion order, non-ASCII letters written
// as they are (only quotes, backslashes, control characters and lone UTF-16 surrogate halves
// are escaped).
QByteArray writeJson(const QCborValue &value);
