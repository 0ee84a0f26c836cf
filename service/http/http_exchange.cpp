/*
 * Builds refusal bodies through QJsonDocument, so quotes or line breaks in a message cannot break
 * the JSON.
 */
#include "http/http_exchange.h"

#include <QJsonDocument>
#include <QJsonObject>

HttpAnswer HttpAnswer::refusal(int status, const QString &message)
{
    const QJsonObject body{
        {QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}}}};
    return {status, QJsonDocument(body).toJson(QJsonDocument::Compact), {}};
}
