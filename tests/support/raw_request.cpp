#include "raw_request.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

#include <memory>

#include "app_settings.h"
#include "network_access.h"

QString RawReply::errorMessage() const
{
    return json.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

QString serviceAddress(AddressForm form, const QString &route)
{
    const QString base = QStringLiteral("https://") + AppSettings::instance().host;
    return form == AddressForm::Path ? base + QStringLiteral("/api/v1/") + route
                                     : base + QStringLiteral("/api/v1/index.php?r=") + route;
}

RawReply raw(const QByteArray &method, const QString &url, const QByteArray &body,
             const QByteArray &token)
{
    QNetworkAccessManager &network = sharedNetwork();
    QNetworkRequest request{QUrl(url)};
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token);
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 30000))
        return {};
    RawReply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body).object();
    return result;
}

QByteArray compactJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
