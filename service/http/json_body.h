#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The JSON object a client posted, with typed access that refuses (400) instead of guessing:
// a missing key and a key of the wrong type are the same mistake to the sender.
class JsonBody
{
public:
    // Throws ApiError 400 unless bytes hold exactly one JSON object.
    static JsonBody parse(const QByteArray &bytes);

    QString text(const QString &key) const;
    qint64 integer(const QString &key) const;
    QStringList textList(const QString &key) const;

    const QJsonObject &object() const { return m_object; }

private:
    explicit JsonBody(QJsonObject object) : m_object(std::move(object)) {}

    QJsonObject m_object;
};
