#pragma once

#include <QCborArray>
#include <QCborValue>
#include <QString>
#include <QVariant>

#include <optional>

// The reading rules for the records the service sends. Records stay the decoded JSON values;
// a key is read when its value is needed. A record that is not an object reads as an empty one.
namespace records {

// The value under key, or undefined when the record is not an object or lacks the key.
QCborValue field(const QCborValue &record, QStringView key);

// An id: a JSON integer. Anything else (missing, 12.0, "12") throws RecordError.
qint64 id(const QCborValue &record, QStringView key = u"id");

// An id where a record may lack one and is still shown (a row that cannot be acted on):
// the JSON integer, or nothing for anything else.
std::optional<qint64> optionalId(const QCborValue &record, QStringView key = u"id");
// A record's "id" for a list model's role or key: the id, or an invalid QVariant.
QVariant idVariant(const QCborValue &record);

// An id that a view hands back: a finite whole number within ±2^53, where a JavaScript number
// still holds every integer exactly (5.0 is 5: QML cannot tell them apart). NaN, infinities,
// fractions, text ("12"), booleans, null and undefined are no id, and neither is a number past
// 2^53, which may already have been rounded to a neighbour's id on its way through QML.
std::optional<qint64> idFromView(const QVariant &value);

// Text shown to the user: a string unchanged, a number as its digits, true/false as words;
// missing or null (or an object or array) gives fallback.
QString text(const QCborValue &record, QStringView key, const QString &fallback = QString());
QString toText(const QCborValue &value, const QString &fallback = QString());

// online, is_everyone: true only for a value equal to the number 1 (1 or 1.0).
bool isOne(const QCborValue &record, QStringView key);

// is_group: true for a value equal to 1 or for JSON true.
bool isOneOrTrue(const QCborValue &record, QStringView key);

// A list inside a record (a thread's peers): missing, null or not an array is empty.
QCborArray list(const QCborValue &record, QStringView key);

// A list that an endpoint returns: missing or null is empty, any other non-array throws.
QCborArray resultList(const QCborValue &answer, QStringView key);

// An integer that an endpoint returns (thread_id, server_id): must be a JSON integer.
qint64 resultInteger(const QCborValue &answer, QStringView key);

// A text that an endpoint returns (an invite code): read as text() reads it, empty when
// missing or null; an object or an array has no text to give and throws.
QString resultText(const QCborValue &answer, QStringView key);

} // namespace records
