#pragma once

#include <QCborValue>
#include <QStringView>
#include <optional>

// A strict JSON reader that keeps what Qt's own parser loses: whether a number was written as
// an integer. Ids must be JSON integers, so 12 is an integer here and 12.0 or 1e1 is a double.
// Objects become QCborMap (keys in document order, a repeated key keeps its last value),
// arrays QCborArray. Gives nothing for text that is not exactly one JSON value.
std::optional<QCborValue> readJson(QStringView text);
