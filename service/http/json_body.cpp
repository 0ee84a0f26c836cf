#include "http/json_body.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>

#include "http/api_error.h"

namespace {

[[noreturn]] void refuseKey(const QString &key)
{
    throw ApiError::badRequest(
        QStringLiteral("Il campo \"%1\" manca o non è del tipo richiesto.").arg(key));
}

// A JSON string may escape half of a surrogate pair (\ud800) alone. Such a text has no
// UTF-8 form, so what the database kept would differ from what the answer echoes: refused.
QString checkedText(const QString &key, const QString &text)
{
    if (!text.isValidUtf16())
        throw ApiError::badRequest(
            QStringLiteral("Il campo \"%1\" contiene caratteri non validi.").arg(key));
    return text;
}

} // namespace

JsonBody JsonBody::parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw ApiError::badRequest(
            QStringLiteral("Il corpo della richiesta deve essere un oggetto JSON."));
    return JsonBody(document.object());
}

QString JsonBody::text(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isString())
        refuseKey(key);
    return checkedText(key, value.toString());
}

qint64 JsonBody::integer(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isDouble())
        refuseKey(key);
    // Qt's parser keeps no difference between 12 and 12.0, and both name the same record;
    // what matters is that a fraction, an exponent beyond 2^53 or a text never becomes an id.
    const double number = value.toDouble();
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > exactLimit)
        refuseKey(key);
    return qint64(number);
}

QStringList JsonBody::textList(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isArray())
        refuseKey(key);
    QStringList list;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            refuseKey(key);
        list.append(checkedText(key, item.toString()));
    }
    return list;
}
