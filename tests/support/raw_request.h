#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

// Requests to the local service exactly as a test writes them, bypassing the client library:
// for what the client never sends (broken bodies, wrong types, foreign tokens) and for
// reading status codes. The TLS peer is still verified against the trusted CA.

struct RawReply
{
    int status = 0; // 0 when no HTTP answer arrived in time
    QByteArray contentType;
    QByteArray body;
    QJsonObject json; // empty when the body is not a JSON object

    QString errorMessage() const;
};

enum class AddressForm { Path, Script };
Q_DECLARE_METATYPE(AddressForm) // a column type of data-driven tests

// The address of a route on the service that AppSettings points at, in either form.
QString serviceAddress(AddressForm form, const QString &route);

RawReply raw(const QByteArray &method, const QString &url, const QByteArray &body = {},
             const QByteArray &token = {});

QByteArray compactJson(const QJsonObject &object);
