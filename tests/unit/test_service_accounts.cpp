// The local service's account routes, driven over real HTTPS with peer verification: through
// the client library the app uses, and through raw requests for what the client never sends
// (broken bodies, wrong types, oversized payloads, foreign tokens).

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

#include "foundation/app_settings.h"
#include "client/api_client.h"
#include "client/api_exception.h"
#include "client/network_access.h"
#include "local_service.h"
#include "raw_request.h"
#include "settle.h"
// The service itself, for the case that runs it in this process on a clock of its own.
#include "chat_service.h"
#include "http/tls_files.h"
#include "service_options.h"

namespace {

// The body of a login. Rows that need a wrong type or broken JSON write their bytes by hand,
// because this can only produce two strings.
QByteArray credentials(const QString &email, const QString &password)
{
    return compactJson({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
}

// The body of a registration, with the three keys as strings. No rule is checked here, so the
// refusal rows can pass bad values through it.
QByteArray registration(const QString &username, const QString &email, const QString &password)
{
    return compactJson({{QStringLiteral("username"), username},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("password"), password}});
}

} // namespace

// The tests share one service, and its accounts stay from one test to the next. A test that
// registers someone must therefore use a username and an e-mail that no other test uses.
class TestServiceAccounts : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    // Used for the accounts that are registered successfully; the refusal rows bring passwords of
    // their own.
    const QString m_password = QStringLiteral("correct horse");
    QByteArray m_token; // of "rita", registered once for the refusal rows that need a caller

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        // Has to come before the first ApiClient call, which would otherwise not be aimed at this
        // service.
        useLocalService(m_service);
        // Also the account that the "taken" rows collide with, so its name and address must stay
        // in step with them.
        const Settled rita = settle(ApiClient().registerAccount(
            QStringLiteral("rita@example.com"), m_password, QStringLiteral("rita")));
        QVERIFY2(rita.answer, qPrintable(rita.failure));
        m_token = rita.token().toLatin1();
    }

    void accountLifecycleThroughTheClient()
    {
        // The username holds digits and an underscore, both of which must be accepted; the refusal
        // rows show that a dash is not.
        const Settled registered = settle(ApiClient().registerAccount(
            QStringLiteral("marco@example.com"), m_password, QStringLiteral("marco_99")));
        QVERIFY2(registered.answer, qPrintable(registered.failure));
        // Unpadded base64url carries 6 bits a character, so 32 bytes take 43 characters: 258 bits,
        // of which the last 2 are left over.
        const QString first = registered.token();
        // 32 random bytes as unpadded base64url.
        QCOMPARE(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
        QCOMPARE(registered.user().value(QStringLiteral("username")).toString(), QStringLiteral("marco_99"));

        // A client is built around a token, so each session gets an object of its own and the two
        // can be told apart below.
        const Settled me = settle(ApiClient(first).me());
        QVERIFY2(me.answer, qPrintable(me.failure));
        QCOMPARE(me.user().value(QStringLiteral("username")).toString(), QStringLiteral("marco_99"));
        QCOMPARE(me.user().value(QStringLiteral("email")).toString(), QStringLiteral("marco@example.com"));
        QCOMPARE(me.user().value(QStringLiteral("role")).toString(), QStringLiteral("user"));
        // The id must arrive as an integer and not as a fraction.
        QVERIFY(me.user().value(QStringLiteral("id")).isInteger());

        // Signing in again opens a second, independent session.
        const Settled login = settle(ApiClient().login(QStringLiteral("marco@example.com"), m_password));
        QVERIFY2(login.answer, qPrintable(login.failure));
        const QString second = login.token();
        QVERIFY(!second.isEmpty() && second != first);
        // Compares whole answers. me.answer was checked above to hold a value, so equality also
        // proves that this call was answered.
        QCOMPARE(settle(ApiClient(second).me()).answer, me.answer);

        // Logging out ends that session only.
        QCoro::waitFor(ApiClient(first).logout());
        // The token itself is what stopped working: the same call with it succeeded a few lines
        // earlier.
        QCOMPARE(settle(ApiClient(first).me()).failure,
                 QStringLiteral("Sessione scaduta o non valida: effettua di nuovo il login."));
        QCOMPARE(settle(ApiClient(second).me()).answer, me.answer);
    }

    void theClientShowsTheServiceRefusals()
    {
        // The account exists, so only the password can be the reason.
        QCOMPARE(settle(ApiClient().login(QStringLiteral("rita@example.com"),
                                          QStringLiteral("wrong password"))).failure,
                 QStringLiteral("E-mail o password non corretti."));
        // An unknown address reads exactly like a wrong password: no probing for accounts.
        QCOMPARE(settle(ApiClient().login(QStringLiteral("nobody@example.com"), m_password)).failure,
                 QStringLiteral("E-mail o password non corretti."));
        // The address differs from rita's in case alone and the username is new, so the refusal
        // can only come from the e-mail.
        QCOMPARE(settle(ApiClient().registerAccount(QStringLiteral("Rita@Example.com"), m_password,
                                                    QStringLiteral("rita_bis"))).failure,
                 QStringLiteral("Esiste già un account con questa e-mail."));
        // request() takes any route, which lets the client ask for one that does not exist. The
        // token is valid, so the refusal is about the address and not the session.
        const ApiClient::Sender read{ApiClient::Form::Read, {}};
        QCOMPARE(settle(ApiClient(QString::fromLatin1(m_token))
                            .request(QStringLiteral("no/such/route"), read)).failure,
                 QStringLiteral("Risorsa non trovata."));
    }

    void bothAddressForms_data()
    {
        QTest::addColumn<AddressForm>("form");
        QTest::newRow("path") << AddressForm::Path;
        QTest::newRow("index.php?r=") << AddressForm::Script;
    }

    void bothAddressForms()
    {
        QFETCH(AddressForm, form);
        // Both rows run against the same service, where a username can be taken once only, so each
        // form registers an account of its own.
        const QString name = form == AddressForm::Path ? QStringLiteral("via_path")
                                                       : QStringLiteral("via_script");
        const QString email = name + QStringLiteral("@example.com");

        const RawReply registered =
            raw("POST", serviceAddress(form, QStringLiteral("auth/register")), registration(name, email, m_password));
        // Creating an account answers 201, while the login below answers 200.
        QCOMPARE(registered.status, 201);
        QVERIFY(registered.contentType.startsWith("application/json"));
        QCOMPARE(registered.json.value(QStringLiteral("user")).toObject().value(QStringLiteral("username")),
                 name);

        const RawReply login =
            raw("POST", serviceAddress(form, QStringLiteral("auth/login")), credentials(email, m_password));
        QCOMPARE(login.status, 200);
        // From here on the login's token is used, not the one that came with the registration.
        const QByteArray token = login.json.value(QStringLiteral("token")).toString().toLatin1();
        QVERIFY(!token.isEmpty());

        // A route's own query rides along in both forms; in the script form it follows r=,
        // second question mark included.
        for (const QString &route : {QStringLiteral("auth/me"), QStringLiteral("auth/me?limit=50&before=120")}) {
            // The route must still be recognised as auth/me with the query attached, and the
            // e-mail compared below shows that the token was matched to its user.
            const RawReply me = raw("GET", serviceAddress(form, route), {}, token);
            QCOMPARE(me.status, 200);
            QCOMPARE(me.json.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")), email);
        }

        // The session has to end in the service: the same token that was answered 200 above gets
        // 401 afterwards, whichever form carried the logout.
        QCOMPARE(raw("POST", serviceAddress(form, QStringLiteral("auth/logout")), {}, token).status, 200);
        QCOMPARE(raw("GET", serviceAddress(form, QStringLiteral("auth/me")), {}, token).status, 401);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("body");
        // True sends rita's token along, false sends none.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");

        // A shorter name for registration(), which keeps each row on one line.
        const auto reg = [](const QString &username, const QString &email, const QString &password) {
            return registration(username, email, password);
        };
        // An acceptable password, so that rows using it fail for the reason in their name.
        const QString pw = QStringLiteral("long enough");
        const QString route = QStringLiteral("auth/register");

        // Registration rules.
        QTest::newRow("username taken") << QByteArray("POST") << route << reg("rita", "other@example.com", pw) << false << 409;
        // The username is new, which leaves the e-mail as the only clash.
        QTest::newRow("e-mail taken, other case") << QByteArray("POST") << route << reg("rita2", "RITA@example.com", pw) << false << 409;
        // Refused, not turned into small letters. This and the rows below use addresses nobody
        // has, so a 409 cannot hide the 400.
        QTest::newRow("username upper case") << QByteArray("POST") << route << reg("Rita3", "r3@example.com", pw) << false << 400;
        QTest::newRow("username too short") << QByteArray("POST") << route << reg("ab", "r4@example.com", pw) << false << 400;
        // A run of 21 allowed letters, so length is the only thing wrong with it.
        QTest::newRow("username too long") << QByteArray("POST") << route << reg(QString(21, u'a'), "r5@example.com", pw) << false << 400;
        QTest::newRow("username with a dash") << QByteArray("POST") << route << reg("ri-ta", "r6@example.com", pw) << false << 400;
        QTest::newRow("password of 7") << QByteArray("POST") << route << reg("rita7", "r7@example.com", "1234567") << false << 400;
        QTest::newRow("e-mail without @") << QByteArray("POST") << route << reg("rita8", "rita8.example.com", pw) << false << 400;

        // Bodies that are not an object, or keys of the wrong type.
        const QString login = QStringLiteral("auth/login");
        // Valid JSON, but the top level is not an object, so there are no keys to read.
        QTest::newRow("array body") << QByteArray("POST") << login << QByteArray("[1]") << false << 400;
        QTest::newRow("text body") << QByteArray("POST") << login << QByteArray("\"hi\"") << false << 400;
        // Cut off after the colon, so it does not parse at all.
        QTest::newRow("broken JSON") << QByteArray("POST") << login << QByteArray("{\"email\":") << false << 400;
        QTest::newRow("no body") << QByteArray("POST") << login << QByteArray() << false << 400;
        QTest::newRow("e-mail as number") << QByteArray("POST") << login << QByteArray(R"({"email":5,"password":"x"})") << false << 400;
        // A null counts as a wrong type and gives 400, although the address is a real account's;
        // it is not treated as a wrong password, which would give 401.
        QTest::newRow("password null") << QByteArray("POST") << login << QByteArray(R"({"email":"rita@example.com","password":null})") << false << 400;
        QTest::newRow("username as list") << QByteArray("POST") << route << QByteArray(R"({"username":["a"],"email":"a@b.it","password":"12345678"})") << false << 400;

        // Just over the limit is refused before anything is read from it; just under is read.
        const qsizetype limit = 1024 * 1024;
        QByteArray padded = credentials("rita@example.com", "wrong password");
        // Fills the body up to exactly the limit with spaces after the opening brace, where JSON
        // allows them: a body of 56 bytes gets 1,048,520. The meaning does not change.
        padded.insert(1, QByteArray(limit - padded.size(), ' '));
        // The 401 proves that the body was parsed and the wrong password looked at.
        QTest::newRow("exactly 1 MiB, read") << QByteArray("POST") << login << padded << false << 401;
        // One more space at the end is still valid JSON, so the size alone explains the 413.
        QTest::newRow("1 MiB + 1, refused") << QByteArray("POST") << login << (padded + ' ') << false << 413;

        // Tokens.
        QTest::newRow("me without a token") << QByteArray("GET") << QStringLiteral("auth/me") << QByteArray() << false << 401;
        QTest::newRow("logout without a token") << QByteArray("POST") << QStringLiteral("auth/logout") << QByteArray() << false << 401;

        // Addresses.
        QTest::newRow("unknown route") << QByteArray("GET") << QStringLiteral("auth/nothing") << QByteArray() << true << 404;
        QTest::newRow("known route, extra segment") << QByteArray("GET") << QStringLiteral("auth/me/1") << QByteArray() << true << 404;
        // The slash is not dropped, so this is a different address from auth/me.
        QTest::newRow("trailing slash") << QByteArray("GET") << QStringLiteral("auth/me/") << QByteArray() << true << 404;
        // The route exists but takes POST, which gives 405 and not 404. No token is needed to be
        // told so.
        QTest::newRow("wrong method") << QByteArray("GET") << login << QByteArray() << false << 405;
    }

    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, route);
        QFETCH(QByteArray, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);

        // Every row is sent twice, once in each form, so a refused request must leave nothing
        // behind: a registration that slipped through the first time would meet its own account
        // the second time.
        for (const AddressForm form : {AddressForm::Path, AddressForm::Script}) {
            const RawReply reply = raw(method, serviceAddress(form, route), body, signedIn ? m_token : QByteArray());
            QCOMPARE(reply.status, status);
            // Early refusals such as 404 and 413 must be JSON with a message as well. On failure
            // the test prints what came instead.
            QVERIFY2(reply.contentType.startsWith("application/json"), reply.contentType.constData());
            QVERIFY2(!reply.errorMessage().isEmpty(), reply.body.constData());
        }
    }

    void foreignTokensAreRefused_data()
    {
        // The whole header value, scheme included.
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("made up") << QByteArray("Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        QTest::newRow("short") << QByteArray("Bearer 00");
        // The scheme itself is wrong here, so what follows it must not matter.
        QTest::newRow("other scheme") << QByteArray("Basic cml0YTpwdw==");
        QTest::newRow("scheme only") << QByteArray("Bearer ");
    }

    void foreignTokensAreRefused()
    {
        QFETCH(QByteArray, authorization);
        // Built by hand because raw() takes a token, while these rows vary the entire
        // Authorization value.
        QNetworkRequest request{QUrl(serviceAddress(AddressForm::Path, QStringLiteral("auth/me")))};
        request.setRawHeader("Authorization", authorization);
        // The network manager leaves the reply to its caller, so the pointer deletes it on every
        // way out, a failed check included.
        std::unique_ptr<QNetworkReply> reply(sharedNetwork().get(request));
        // Waits up to 30 seconds while events keep running; a service that never answers then
        // fails the test and does not hang it.
        QVERIFY(QTest::qWaitFor([&] { return reply->isFinished(); }, 30000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    }

    // A token serves for --token-lifetime seconds from its sign-in and is refused from then on.
    // The whole service runs in this process here, so that the test moves its clock instead of
    // waiting for the seconds to pass.
    void expiredTokensAreRefused()
    {
        // Declared first, so the directory outlives the service that keeps its data there.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        // The first argument is the program's name, as on a command line. The result is a variant,
        // so its type is checked before std::get, which would throw on the other one. The lifetime
        // is 4 seconds.
        const auto parsed = ServiceOptions::parse({QStringLiteral("murvo-service"), QStringLiteral("--data"), data.path(),
                                                   QStringLiteral("--token-lifetime"), QStringLiteral("4")});
        QVERIFY(std::holds_alternative<ServiceOptions>(parsed));
        // The clock the service reads through the lambda. It stands still unless the test moves
        // it, and it is declared before the service because the lambda holds a reference to it.
        std::atomic<qint64> now = QDateTime::currentSecsSinceEpoch();
        ChatService shortLived(std::get<ServiceOptions>(parsed), [&now] { return now.load(); });
        const std::optional<TlsFiles> tls = TlsFiles::loadOrCreate(data.path());
        QVERIFY(tls);
        // Port 0 lets the system choose a free one, and the real port comes back; 0 as the result
        // means that listening failed.
        const quint16 port = shortLived.listen(*tls, QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);
        // Set up before the settings change. It also runs when a check below returns early, so
        // later tests find the shared service again.
        const auto restore = qScopeGuard([this] { useLocalService(m_service); });
        AppSettings::instance().host = QStringLiteral("127.0.0.1:%1").arg(port);
        // This service has certificates in its own data directory. The client verifies its peer,
        // so it must be told of their CA before the first request.
        QVERIFY(trustExtraCaFile(tls->caFile));

        const Settled registered = settle(ApiClient().registerAccount(
            QStringLiteral("brief@example.com"), m_password, QStringLiteral("brief")));
        QVERIFY2(registered.answer, qPrintable(registered.failure));
        // The token is now 3 seconds old, below the 4 it may live, and must still be answered.
        now += 3;
        const Settled fresh = settle(ApiClient(registered.token()).me());
        QVERIFY2(fresh.answer, qPrintable(fresh.failure));
        // 3 + 1 = 4, so the token is refused at exactly its lifetime, not one second later. The
        // answered call at 3 did not prolong it either, or it would last until 7.
        now += 1;
        QCOMPARE(settle(ApiClient(registered.token()).me()).failure,
                 QStringLiteral("Sessione scaduta o non valida: effettua di nuovo il login."));
    }

    void restartLosesNothing()
    {
        // A service of its own, because killing the shared one would disturb the other tests.
        LocalService service;
        QVERIFY(service.start());
        const auto restore = qScopeGuard([this] { useLocalService(m_service); });
        useLocalService(service);
        const Settled registered = settle(ApiClient().registerAccount(
            QStringLiteral("lasting@example.com"), m_password, QStringLiteral("lasting")));
        QVERIFY2(registered.answer, qPrintable(registered.failure));
        // The CA is read before the kill, to be compared with the one present after the restart.
        QFile caFile(service.caFile());
        QVERIFY(caFile.open(QIODevice::ReadOnly));
        const QByteArray ca = caFile.readAll();
        // Closed so that the same object can be opened again below and read from the start.
        caFile.close();

        // Killed without warning, as a crash would: committed writes must already be on disk.
        service.kill();
        QVERIFY(service.start());
        useLocalService(service);

        QVERIFY(caFile.open(QIODevice::ReadOnly));
        QCOMPARE(caFile.readAll(), ca); // clients keep trusting the same CA
        // The token dates from before the kill, so this shows that sessions are kept as well as
        // accounts.
        const Settled me = settle(ApiClient(registered.token()).me());
        QVERIFY2(me.answer, qPrintable(me.failure));
        QCOMPARE(me.user().value(QStringLiteral("username")).toString(), QStringLiteral("lasting"));
        // A fresh login needs the stored password data, which the old token alone would not prove.
        const Settled login = settle(ApiClient().login(QStringLiteral("lasting@example.com"), m_password));
        QVERIFY2(login.answer, qPrintable(login.failure));
        // The e-mail is new and the username is the old one, so the refusal shows that taken names
        // are still known after the restart.
        QCOMPARE(settle(ApiClient().registerAccount(QStringLiteral("other@example.com"), m_password,
                                                    QStringLiteral("lasting"))).failure,
                 QStringLiteral("Questo nome utente è già in uso."));
    }
};

// As the class is declared in this .cpp, its moc output is included below; otherwise the
// meta-object code would be missing when linking.
QTEST_MAIN(TestServiceAccounts)
#include "test_service_accounts.moc"
