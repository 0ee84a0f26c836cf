/*
 * Reads single values out of decoded JSON records, with field() as the common way in. The tolerant
 * readers turn a missing or unsuitable value into an empty result, a fallback or false, while
 * id(), resultList(), resultInteger() and resultText() throw RecordError for values they cannot
 * accept. idFromView() works the other way round and checks an id that comes back from a view.
 */
#include "records/records.h"

#include <QCborMap>
#include <QLocale>

#include <cmath>

#include "records/record_error.h"

namespace records {

QCborValue field(const QCborValue &record, QStringView key)
{
    if (!record.isMap())
        return QCborValue(QCborValue::Undefined);
    return record.toMap().value(key.toString());
}

qint64 id(const QCborValue &record, QStringView key)
{
    const QCborValue value = field(record, key);
    // A missing key arrives as undefined, which is no integer either, so it throws here too.
    if (!value.isInteger())
        throw RecordError("record id is not an integer");
    return value.toInteger();
}

std::optional<qint64> optionalId(const QCborValue &record, QStringView key)
{
    const QCborValue value = field(record, key);
    if (!value.isInteger())
        return std::nullopt;
    return value.toInteger();
}

QVariant idVariant(const QCborValue &record)
{
    // The condition tests whether there is an id, not its value: an id of 0 is still returned.
    if (const std::optional<qint64> value = optionalId(record))
        return QVariant::fromValue(*value);
    return {};
}

std::optional<qint64> idFromView(const QVariant &value)
{
    // 2^53 is 9007199254740992; the next integer, 9007199254740993, has no double of its own.
    constexpr qint64 exactLimit = qint64(1) << 53;
    const auto within = [](qint64 number) -> std::optional<qint64> {
        if (number < -exactLimit || number > exactLimit)
            return std::nullopt;
        return number;
    };
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return within(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Compared while still unsigned: after the cast, a number above qint64's maximum would
        // turn negative and could pass as a small id.
        if (value.toULongLong() > quint64(exactLimit))
            return std::nullopt;
        return qint64(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Compared as doubles before any conversion: casting NaN, an infinity or a number out
        // of qint64's range to an integer is undefined.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > double(exactLimit))
            return std::nullopt;
        // The checks above leave only whole numbers in range, so the cast loses nothing: 5.0 gives
        // 5, while 5.5 differs from its truncation and was turned away.
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

QString toText(const QCborValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QCborValue::String:
        return value.toString();
    case QCborValue::Integer:
        return QString::number(value.toInteger());
    case QCborValue::Double:
        // Unlike in writeJson(), no ".0" is added: 12.0 is shown as 12.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QCborValue::True:
        return QStringLiteral("true");
    case QCborValue::False:
        return QStringLiteral("false");
    default:
        return fallback;
    }
}

QString text(const QCborValue &record, QStringView key, const QString &fallback)
{
    return toText(field(record, key), fallback);
}

static bool equalsOne(const QCborValue &value)
{
    // Both number types are tested because the JSON reader keeps 1 as an integer and 1.0 as a
    // double. The text "1" does not count.
    return (value.isInteger() && value.toInteger() == 1) || (value.isDouble() && value.toDouble() == 1.0);
}

bool isOne(const QCborValue &record, QStringView key)
{
    return equalsOne(field(record, key));
}

bool isOneOrTrue(const QCborValue &record, QStringView key)
{
    const QCborValue value = field(record, key);
    return equalsOne(value) || value.isTrue();
}

QCborArray list(const QCborValue &record, QStringView key)
{
    // toArray() gives an empty array for a value of another type, undefined included.
    return field(record, key).toArray();
}

QCborArray resultList(const QCborValue &answer, QStringView key)
{
    const QCborValue value = field(answer, key);
    // Tested before the array check, so that an absent list counts as empty and not as a malformed
    // answer.
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw RecordError("answer list is not an array");
    return value.toArray();
}

qint64 resultInteger(const QCborValue &answer, QStringView key)
{
    return id(answer, key);
}

QString resultText(const QCborValue &answer, QStringView key)
{
    const QCborValue value = field(answer, key);
    // toText() would give its fallback for these and hide a malformed answer as an empty text.
    if (value.isMap() || value.isArray())
        throw RecordError("answer text is an object or an array");
    return toText(value);
}

} // namespace records
