#include "records/records.h"

#include <QCborMap>
#include <QLocale>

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
    if (const std::optional<qint64> value = optionalId(record))
        return QVariant::fromValue(*value);
    return {};
}

QString toText(const QCborValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QCborValue::String:
        return value.toString();
    case QCborValue::Integer:
        return QString::number(value.toInteger());
    case QCborValue::Double:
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
    return field(record, key).toArray();
}

QCborArray resultList(const QCborValue &answer, QStringView key)
{
    const QCborValue value = field(answer, key);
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
    if (value.isMap() || value.isArray())
        throw RecordError("answer text is an object or an array");
    return toText(value);
}

} // namespace records
