// How a state object's operations run: what a failure becomes, the busy count, and what
// happens to requests when the state goes away mid-request (reads are cut off, actions finish),
// against a real HTTPS server.

#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "client/operation_runner.h"
#include "records/record_error.h"
#include "settings_scope.h"
#include "tls_test_server.h"

Q_DECLARE_METATYPE(TestResponse)

namespace {

// A state object as the app has them: it owns its runner.
struct State : QObject
{
    OperationRunner runner{this};
    QStringList applied;
    QList<Failure> failures;

    OperationRunner::FailureSink recordFailure()
    {
        return [this](const Failure &failure) { failures.append(failure); };
    }
};

// What the work of one operation reached, kept outside the state so it outlives it.
struct Trace
{
    bool answered = false; // the request came back with an answer
    bool ended = false;    // the work's coroutine ran to its end, one way or the other
};

QCoro::Task<QCborMap> ask(ApiClient &client, ApiClient::Form form, std::shared_ptr<Trace> trace)
{
    const auto endAnyway = qScopeGuard([trace] { trace->ended = true; });
    const ApiClient::Sender sender{form, {}};
    QCborMap answer = co_await client.request(QStringLiteral("probe"), sender);
    trace->answered = true;
    co_return answer;
}

} // namespace

class TestOperationRunner : public QObject
{
    Q_OBJECT

private slots:
    void failuresAreSplitIntoRefusalsAndTheRest_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("service refusal") << 0 << QStringLiteral("Non puoi farlo") << true;
        QTest::newRow("answer of the wrong shape") << 1 << QStringLiteral("Errore imprevisto. Riprova.") << false;
        QTest::newRow("anything else") << 2 << QStringLiteral("Errore imprevisto. Riprova.") << false;
    }

    void failuresAreSplitIntoRefusalsAndTheRest()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, refusal);
        std::exception_ptr error;
        if (kind == 0)
            error = std::make_exception_ptr(ApiException(QStringLiteral("Non puoi farlo")));
        else if (kind == 1)
            error = std::make_exception_ptr(RecordError("no id"));
        else
            error = std::make_exception_ptr(std::runtime_error("boom"));
        const Failure failure = OperationRunner::failureOf(error);
        QCOMPARE(failure.text, text);
        QCOMPARE(failure.refusal, refusal);

        // The two usual destinations: every failure, or refusals only.
        QSignalSpy shown(Notices::instance(), &Notices::shown);
        OperationRunner::toNotices(failure);
        OperationRunner::refusalsToNotices(failure);
        QCOMPARE(shown.count(), refusal ? 2 : 1);
        QCOMPARE(shown.first().first().toString(), text);
    }

    // A refusal from the service reaches the failure sink, never apply(); the busy count goes
    // up for the request and back down once, whatever the outcome.
    void anOperationReportsItsOutcomeAndBusyState_data()
    {
        QTest::addColumn<TestResponse>("response");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("failure");
        QTest::newRow("answer") << TestResponse::json(200, R"({"ok":1})") << QStringLiteral("ok") << QString();
        QTest::newRow("refusal") << TestResponse::json(403, R"({"error":{"message":"Vietato"}})") << QString()
                                 << QStringLiteral("Vietato");
    }

    void anOperationReportsItsOutcomeAndBusyState()
    {
        QFETCH(TestResponse, response);
        QFETCH(QString, applied);
        QFETCH(QString, failure);
        TlsTestServer server;
        server.setHandler([response](const TestRequest &) { return response; });
        SettingsScope restore;
        TemporarySessionHome home;
        useTestServer(server);

        State state;
        QSignalSpy busy(&state.runner, &OperationRunner::busyChanged);
        auto trace = std::make_shared<Trace>();
        state.runner.act([trace](ApiClient &client) { return ask(client, ApiClient::Form::Act, trace); },
                         [&state](QCborMap answer) { state.applied.append(answer.constBegin().key().toString()); },
                         state.recordFailure());
        QVERIFY(state.runner.busy());
        QTRY_VERIFY(trace->ended);
        QTRY_VERIFY(!state.runner.busy());
        QCOMPARE(busy.count(), 2);
        QCOMPARE(state.applied.join(QString()), applied);
        QCOMPARE(state.failures.isEmpty() ? QString() : state.failures.first().text, failure);
    }

    // The state goes away while its request is at the service. A read is cut off there and
    // then; an action is carried to its end. Neither touches the state any more.
    void aStateGoingAwayCutsOffItsReadsButNotItsActions_data()
    {
        QTest::addColumn<bool>("isRead");
        QTest::newRow("read") << true;
        QTest::newRow("action") << false;
    }

    void aStateGoingAwayCutsOffItsReadsButNotItsActions()
    {
        QFETCH(bool, isRead);
        TlsTestServer server;
        TestResponse slow = TestResponse::json(200, R"({"ok":1})");
        slow.delayMs = 400;
        server.setHandler([slow](const TestRequest &) { return slow; });
        SettingsScope restore;
        TemporarySessionHome home;
        useTestServer(server);

        auto trace = std::make_shared<Trace>();
        auto appliedOrFailed = std::make_shared<int>(0);
        auto *state = new State;
        auto work = [trace, isRead](ApiClient &client) {
            return ask(client, isRead ? ApiClient::Form::Read : ApiClient::Form::Act, trace);
        };
        auto apply = [appliedOrFailed](QCborMap) { ++*appliedOrFailed; };
        auto failed = [appliedOrFailed](const Failure &) { ++*appliedOrFailed; };
        if (isRead)
            state->runner.read(work, apply, failed);
        else
            state->runner.act(work, apply, failed);
        QTRY_COMPARE(server.requests().size(), 1);
        delete state;

        QTRY_VERIFY(trace->ended);
        QCOMPARE(trace->answered, !isRead);
        if (isRead)
            QTRY_COMPARE(server.openConnections(), 0); // the client hung up on the answer
        else
            QCOMPARE(server.openConnections(), 1); // answered and kept for the next request
        QCOMPARE(*appliedOrFailed, 0);
        // A read is never sent again to the other address once its owner is gone.
        QCOMPARE(server.requests().size(), 1);
    }

    // Signing in and the start-up check bring their own client: the stored session is not read,
    // so it neither lends its token nor stops them when it cannot be read.
    void anOperationWithItsOwnClientLeavesTheStoredSessionAlone_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<QString>("ownToken"); // empty: a client without a token
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("action without a token") << QByteArray(R"({"token":"stored"})") << false << QString() << QByteArray();
        QTest::newRow("read with a token just read") << QByteArray(R"({"token":"stored"})") << true
                                                     << QStringLiteral("fresh") << QByteArray("Bearer fresh");
        QTest::newRow("unreadable session") << QByteArray(R"({"token":12})") << false << QString() << QByteArray();
    }

    void anOperationWithItsOwnClientLeavesTheStoredSessionAlone()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, isRead);
        QFETCH(QString, ownToken);
        QFETCH(QByteArray, authorization);
        TlsTestServer server;
        server.setHandler([](const TestRequest &) { return TestResponse::json(200, R"({"ok":1})"); });
        SettingsScope restore;
        TemporarySessionHome home;
        home.writeSession(stored);
        useTestServer(server);

        State state;
        const ApiClient client = ownToken.isEmpty() ? ApiClient() : ApiClient(ownToken);
        auto trace = std::make_shared<Trace>();
        auto work = [trace, isRead](ApiClient &c) { return ask(c, isRead ? ApiClient::Form::Read : ApiClient::Form::Act, trace); };
        auto apply = [&state](QCborMap) { state.applied.append(QStringLiteral("ok")); };
        if (isRead)
            state.runner.read(client, work, apply, state.recordFailure());
        else
            state.runner.act(client, work, apply, state.recordFailure());
        QTRY_VERIFY(!state.runner.busy());
        QCOMPARE(state.applied, QStringList{QStringLiteral("ok")});
        QVERIFY(state.failures.isEmpty());
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().headers.value("authorization"), authorization);
    }

    // What read() and act() return ends once the outcome is on the state: awaiting it is enough
    // before looking, with no polling, for an answer and for a refusal alike.
    void awaitingAnOperationWaitsForItsOutcome_data()
    {
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<TestResponse>("response");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("failure");
        const TestResponse answer = TestResponse::json(200, R"({"ok":1})");
        const TestResponse refusal = TestResponse::json(403, R"({"error":{"message":"Vietato"}})");
        QTest::newRow("read answered") << true << answer << QStringLiteral("ok") << QString();
        QTest::newRow("read refused") << true << refusal << QString() << QStringLiteral("Vietato");
        QTest::newRow("action answered") << false << answer << QStringLiteral("ok") << QString();
        QTest::newRow("action refused") << false << refusal << QString() << QStringLiteral("Vietato");
    }

    void awaitingAnOperationWaitsForItsOutcome()
    {
        QFETCH(bool, isRead);
        QFETCH(TestResponse, response);
        QFETCH(QString, applied);
        QFETCH(QString, failure);
        response.delayMs = 200; // the outcome cannot be there by chance
        TlsTestServer server;
        server.setHandler([response](const TestRequest &) { return response; });
        SettingsScope restore;
        TemporarySessionHome home;
        useTestServer(server);

        State state;
        auto trace = std::make_shared<Trace>();
        auto work = [trace, isRead](ApiClient &c) { return ask(c, isRead ? ApiClient::Form::Read : ApiClient::Form::Act, trace); };
        auto apply = [&state](QCborMap answer) { state.applied.append(answer.constBegin().key().toString()); };
        QCoro::waitFor(isRead ? state.runner.read(work, apply, state.recordFailure())
                              : state.runner.act(work, apply, state.recordFailure()));
        QVERIFY(!state.runner.busy());
        QCOMPARE(state.applied.join(QString()), applied);
        QCOMPARE(state.failures.isEmpty() ? QString() : state.failures.first().text, failure);
    }

    // A read whose state is already gone when its turn comes is not sent at all.
    void aReadOfAStateAlreadyGoneIsNotSent()
    {
        TlsTestServer server;
        SettingsScope restore;
        TemporarySessionHome home;
        useTestServer(server);

        auto owner = std::make_unique<QObject>();
        ApiClient client;
        client.abortWhenGone(owner.get());
        owner.reset();
        bool aborted = false;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await client.request(QStringLiteral("probe"), {ApiClient::Form::Read, {}});
            } catch (const RequestAborted &) {
                aborted = true;
            } catch (...) {
            }
        }());
        QVERIFY(aborted);
        QCOMPARE(server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOperationRunner)
#include "test_operation_runner.moc"
