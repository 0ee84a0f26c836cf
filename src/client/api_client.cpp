#include "client/api_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include "foundation/app_settings.h"
#include "records/json_writer.h"
#include "client/network_access.h"
#include "records/record_error.h"
#include "client/reply_wait.h"
#include "client/response_decoding.h"

namespace {

QString silentText(const QString &host)
{
    return host + QStringLiteral(" non risponde. Controlla la connessione e riprova.");
}

} // namespace

ApiClient::ApiClient(std::optional<QString> token) : m_token(std::move(token)) {}

QString ApiClient::primaryAddress(const QString &route)
{
    return QStringLiteral("https://") + AppSettings::instance().host + QStringLiteral("/api/v1/") + route;
}

QString ApiClient::fallbackAddress(const QString &route)
{
    return QStringLiteral("https://") + AppSettings::instance().host + QStringLiteral("/api/v1/index.php?r=")
           + route;
}

void ApiClient::abortWhenGone(QObject *owner)
{
    m_owner = owner;
    m_abortable = true;
}

QCoro::Task<ApiClient::Attempt> ApiClient::attempt(QString address, Sender sender) const
{
    if (ownerGone())
        throw RequestAborted();
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        co_return Attempt{};

    QNetworkRequest request(url);
    const bool withBody = sender.form == Form::Send || sender.form == Form::Credentials;
    if (withBody)
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    if (m_token && sender.form != Form::Credentials)
        request.setRawHeader("Authorization", "Bearer " + m_token->toUtf8());

    QNetworkAccessManager &network = sharedNetwork();
    QNetworkReply *reply = nullptr;
    if (sender.form == Form::Read)
        reply = network.get(request);
    else if (withBody)
        reply = network.post(request, writeJson(QCborValue(sender.body)));
    else // a bare POST: post() would invent a form Content-Type for it
        reply = network.sendCustomRequest(request, "POST");

    // Held by a guard so that the reply is released however this coroutine ends.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->deleteLater();
    });

    // The reply is the connection's context: once it is released nothing fires any more.
    if (m_abortable)
        QObject::connect(m_owner.data(), &QObject::destroyed, reply, [reply] { reply->abort(); });

    const qint64 maxBody = AppSettings::instance().maxAnswerBytes;
    ReplyWait wait(reply, AppSettings::instance().attemptTimeout, maxBody);
    const ReplyWait::Outcome outcome = co_await wait.end();
    if (ownerGone()) {
        reply->abort();
        throw RequestAborted();
    }
    Attempt result;
    result.requestSent = wait.requestSent();
    if (outcome != ReplyWait::Outcome::Finished) {
        reply->abort();
        // An endless or huge answer counts as one that is not JSON.
        if (outcome == ReplyWait::Outcome::Oversize)
            result.response = HttpResponse{};
        result.timedOut = outcome == ReplyWait::Outcome::TimedOut;
        co_return result;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return result; // no HTTP answer: refused, unresolved, TLS failure, cut short
    HttpResponse response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = wait.takeBody();
    if (response.body.size() > maxBody)
        response.body.clear(); // read whole before the last piece was looked at: still too long
    result.response = std::move(response);
    co_return result;
}

QCoro::Task<QCborMap> ApiClient::request(QString route, Sender sender) const
{
    using namespace response_decoding;
    const QString host = AppSettings::instance().host;

    std::optional<HttpResponse> used;
    std::optional<QCborMap> answer;

    Attempt first = co_await attempt(primaryAddress(route), sender);
    if (first.response) {
        answer = tryJson(*first.response);
        if (answer)
            used = std::move(first.response);
    }

    // A POST that went out and then met silence or a dropped connection may have been carried
    // out: sending it again could post a message, a group or a request twice.
    if (!first.response && sender.form != Form::Read && first.requestSent)
        throw ApiException(silentText(host), true);

    if (!answer) {
        Attempt second = co_await attempt(fallbackAddress(route), sender);
        // Neither address answered: a refused, reset or silent connection, no such host, or a
        // failed TLS handshake. (A first attempt that answered with something else than JSON
        // did reach the service, and is what the text below says.)
        if (!second.response) {
            const bool unreachable = !first.response;
            if (second.timedOut)
                throw ApiException(silentText(host), unreachable);
            throw ApiException(QStringLiteral("Impossibile raggiungere ") + host
                               + QStringLiteral(". Controlla la connessione."), unreachable);
        }
        answer = tryJson(*second.response);
        if (!answer)
            throw ApiException(QStringLiteral("Risposta non valida dal server. Riprova."));
        used = std::move(second.response);
    }

    if (used->status >= 200 && used->status <= 299)
        co_return *answer;
    throw ApiException(errorMessage(used->status, *answer));
}

QCoro::Task<QCborMap> ApiClient::login(QString email, QString password)
{
    QCborMap body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    // A named sender: GCC 12 destroys a braced temporary in a co_await expression twice,
    // which frees the body while the request still holds it.
    const Sender sender{Form::Credentials, body};
    co_return co_await request(QStringLiteral("auth/login"), sender);
}

QCoro::Task<QCborMap> ApiClient::registerAccount(QString email, QString password, QString username)
{
    QCborMap body;
    body.insert(QStringLiteral("username"), username);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    const Sender sender{Form::Credentials, body}; // named, as in login()
    co_return co_await request(QStringLiteral("auth/register"), sender);
}

QCoro::Task<QCborMap> ApiClient::me()
{
    const Sender sender{Form::Read, {}}; // named, as in login()
    co_return co_await request(QStringLiteral("auth/me"), sender);
}

QCoro::Task<void> ApiClient::logout()
{
    const Sender sender{Form::Act, {}}; // named, as in login()
    try {
        co_await request(QStringLiteral("auth/logout"), sender);
    } catch (...) {
        // Signing out goes on whether or not the service heard of it.
    }
}

QString ApiClient::tokenOf(const QCborMap &answer)
{
    const QCborValue token = answer.value(QStringLiteral("token"));
    if (!token.isString())
        throw RecordError("answer holds no text token");
    return token.toString();
}
