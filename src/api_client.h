#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>
#include <optional>

#include <QCoro/QCoroTask>

#include "api_exception.h"
#include "http_response.h"

// The client of the chat service. Cheap to make: each operation makes one with the token stored
// at that moment. Every request goes through request(): the path address first, the
// index.php?r= address when the first gives no JSON object, each attempt bounded in time, and
// every failure turned into an ApiException with a text for the user.
class ApiClient
{
public:
    explicit ApiClient(std::optional<QString> token = std::nullopt);

    // Account. login and registerAccount answer the whole object; token() reads its text token
    // (a RecordError when there is none).
    QCoro::Task<QCborMap> login(QString email, QString password);
    QCoro::Task<QCborMap> registerAccount(QString email, QString password, QString username);
    QCoro::Task<QCborMap> me();
    QCoro::Task<void> logout(); // never throws

    static QString tokenOf(const QCborMap &answer);

    // How a request is sent: the method, whether the bearer token goes with it, and the body.
    enum class Form { Read, Act, Send, Credentials };
    struct Sender
    {
        Form form = Form::Read;
        QCborMap body; // for Send and Credentials
    };

    QCoro::Task<QCborMap> request(QString route, Sender sender) const;

    // The two addresses of a route; the route is appended verbatim, its own query included.
    static QString primaryAddress(const QString &route);
    static QString fallbackAddress(const QString &route);

private:
    struct Attempt
    {
        std::optional<HttpResponse> response;
        bool timedOut = false;
    };
    QCoro::Task<Attempt> attempt(QString address, Sender sender) const;

    std::optional<QString> m_token;
};
