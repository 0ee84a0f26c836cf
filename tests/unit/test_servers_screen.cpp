// The "Server" list of the narrow layout, offscreen against the real local service: its four
// bodies, the create and join dialogs, refusals in the window's snackbar and the reloads after
// a server's screen closes. Odd records and a service that never answers come from a test
// server.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "local_service.h"
#include "screen_harness.h"
#include "screens/servers/servers_screen_state.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

namespace {

// A refused call gives 0, and so does an answer without a number under server_id. Callers can
// therefore wrap the result in QVERIFY and stop on either.
qint64 serverIdOf(const Settled &settled)
{
    return settled.answer ? settled.answer->value(QStringLiteral("server_id")).toInteger() : 0;
}

// How a dialog row ends: Confirm and Cancel click the two dialog buttons, Escape sends the key to
// the window.
enum class Close { Confirm, Cancel, Escape };

} // namespace

// Lets QTest keep a Close in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Close)

class TestServersScreen : public QObject
{
    Q_OBJECT

private:
    // One service for all the tests. Accounts and servers pile up in it from test to test, so each
    // test works with users of its own.
    LocalService m_service;
    // Filled in initTestCase, so signInNewUser works only after that.
    std::unique_ptr<TemporarySessionHome> m_home;
    // Counted up by signInNewUser and invitation together, so no name comes twice: a test that
    // signs in first and then needs an invite may get utente1 and owner2. The service refuses a
    // username that is taken.
    int m_people = 0;

    // A new user with no server, signed in.
    QByteArray signInNewUser()
    {
        // The count goes up before it is used, so the first user gets number 1.
        const QByteArray token = registerUser(QStringLiteral("utente%1").arg(++m_people));
        // Replaces the session the home held before. viewShowsEachBody relies on this: it swaps a
        // refused token for a good one while the screen is open, and the next refresh uses the new
        // one.
        m_home->writeSession(sessionWith(token));
        return token;
    }

    // A server of someone else's with an invite code to it.
    QPair<qint64, QString> invitation(const QString &serverName)
    {
        // The owner is registered but not written to the home, so the signed-in user stays who he
        // was.
        const QByteArray owner = registerUser(QStringLiteral("owner%1").arg(++m_people));
        const qint64 server = serverIdOf(sendAs(owner, QStringLiteral("servers"), requestBody(QStringLiteral("name"), serverName)));
        const Settled invite = actAs(owner, QStringLiteral("servers/%1/invites").arg(server));
        // A refused invite gives an empty code instead of failing here. Callers notice it through
        // checks of their own, such as a typed text that may not be empty or a join that must give
        // a server id.
        return {server, invite.answer.value_or(QCborMap()).value(QStringLiteral("code")).toString()};
    }

    // Walks serverRow0, serverRow1 and so on until a row is not visible: with two servers the miss
    // at serverRow2 ends the loop. The result is empty whenever the list is not the body that
    // shows. The title is looked up inside its tile because the rows share that object name.
    static QStringList shownNames(ScreenHarness &harness)
    {
        QStringList names;
        for (int row = 0; QQuickItem *tile = harness.findVisible(QStringLiteral("serverRow%1").arg(row)); ++row)
            names.append(textOf(harness.findVisible(QStringLiteral("tileTitle"), tile)));
        return names;
    }

    // The server's screen that the list opened, closed again.
    static void returnFromServerScreen(ScreenHarness &harness)
    {
        // Depth 2 is the list with one screen on top. Checking before and after the pop pins that
        // the list itself is what shows again, which is the moment the reload tests look at.
        QCOMPARE(harness.stackDepth(), 2);
        harness.popPushed();
        QCOMPARE(harness.stackDepth(), 1);
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QTest skip the test functions, which could do nothing without the
        // service.
        QVERIFY(m_service.start());
        m_home = std::make_unique<TemporarySessionHome>();
    }

    // QTest calls this before every test function and every data row. It is needed because the
    // "silent" row and viewOddRecordsAndFailedReload point the client at a test server.
    void init() { useLocalService(m_service); }

    // Exactly one of the four bodies shows: the progress circle while the first load is on its
    // way, the load's refusal, the two-line empty text, or the list.
    void viewShowsEachBody_data()
    {
        // kind picks the setup and the follow-up checks; shown is the object name of the body that
        // must appear.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first load on its way") << "silent" << "loadingIndicator";
        QTest::newRow("refused") << "refused" << "errorText";
        QTest::newRow("no servers") << "empty" << "emptyText";
        QTest::newRow("servers") << "servers" << "serverList";
    }

    void viewShowsEachBody()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);

        SettingsScope settings;
        // Declared in every row but used by the "silent" one only. It stands before the harness so
        // that it outlives the screen that talks to it.
        TlsTestServer silent;
        QByteArray token;
        if (kind == "silent") {
            // With no answer the first load stays on its way, so the progress circle cannot give
            // way to another body while the checks run.
            silent.setHandler([](const TestRequest &) {
                TestResponse response;
                response.action = TestResponse::Action::Silent;
                return response;
            });
            useTestServer(silent);
        } else if (kind == "refused") {
            // The service never issued this token, so it refuses the first load.
            m_home->writeSession(sessionWith("not-a-token"));
        } else {
            token = signInNewUser();
            if (kind == "servers") {
                // The second name starts with a small letter, which gives the upper-case initial
                // something to prove, and has an accented one, hence fromUtf8.
                for (const char *name : {"Zeta", "amici del lunedì"})
                    QVERIFY(serverIdOf(sendAs(token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QString::fromUtf8(name)))));
            }
        }

        // Made before the screen, so that a notice raised by the very first load would be counted
        // too.
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        QVERIFY(state);
        // Watches the model for the rest of the row, refreshes included, and reports a broken
        // model rule as a test failure. It needs the state pointer checked just above.
        QAbstractItemModelTester tester(state->servers(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The load answers later, so the expected body is waited for; only then does counting the
        // bodies mean something.
        QTRY_VERIFY(harness.findVisible(shown));
        // Finding the expected body does not prove the others are hidden: a list shown together
        // with an error would add up to 2.
        int bodies = 0;
        for (const char *name : {"loadingIndicator", "errorText", "emptyText", "serverList"})
            bodies += harness.findVisible(QString::fromLatin1(name)) ? 1 : 0;
        QCOMPARE(bodies, 1);
        QCOMPARE(textOf(harness.findVisible("appBarTitle")), QStringLiteral("Server"));

        if (kind == "refused") {
            // The same refused request, sent directly, supplies the expected text, so the
            // service's wording is not repeated here.
            const Settled refusal = readAs("not-a-token", QStringLiteral("servers"));
            QVERIFY(!refusal.failure.isEmpty());
            QCOMPARE(textOf(harness.findVisible("errorText")), refusal.failure);
            QCOMPARE(notices.size(), 0); // a load says why in the body, not in the snackbar
            // Refresh shows the progress circle again, then what the service answers now.
            token = signInNewUser();
            // A server is made first so that the refresh ends in a list, which cannot be mistaken
            // for the empty body.
            QVERIFY(serverIdOf(sendAs(token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Dopo")))));
            harness.click(harness.findVisible("refreshButton"));
            // Checked at once, without QTRY, because the circle goes away as soon as the answer
            // arrives.
            QVERIFY(harness.findVisible("loadingIndicator"));
            QTRY_COMPARE(shownNames(harness), QStringList{"Dopo"});
        } else if (kind == "empty") {
            QCOMPARE(textOf(harness.findVisible("emptyText")), QStringLiteral("Nessun server.\nCreane uno o entra con un invito."));
            // Pulling belongs to the list body, so an empty screen has only the button to reload
            // with.
            QVERIFY(!harness.findVisible("pullToRefresh"));
            // The refresh button still works where there is nothing to pull.
            QVERIFY(serverIdOf(sendAs(token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Nuovo")))));
            harness.click(harness.findVisible("refreshButton"));
            QTRY_COMPARE(shownNames(harness), QStringList{"Nuovo"});
        } else if (kind == "servers") {
            // In the service's order, each under its initial.
            QCOMPARE(shownNames(harness), serverNames(token));
            // Two equal lists could both be empty. The size rules that out and keeps at(0) and
            // at(1) below in range.
            QCOMPARE(shownNames(harness).size(), 2);
            QStringList letters;
            // Each letter is searched inside its own row, since the rows use the same object name
            // for it.
            for (int row = 0; row < 2; ++row)
                letters.append(textOf(harness.findVisible("avatarLetter", harness.findVisible(QStringLiteral("serverRow%1").arg(row)))));
            // Built from the service's order, not from the order of creation: "Zeta" must give Z
            // and "amici del lunedì" must give A, whichever comes first.
            QCOMPARE(letters, (QStringList{serverNames(token).at(0).left(1).toUpper(), serverNames(token).at(1).left(1).toUpper()}));
            QVERIFY(harness.findVisible("pullToRefresh"));
        }

        // Object name, tooltip and icon of the app bar's buttons. The check stands outside the
        // branches, so it runs for each of the four rows.
        const QList<std::tuple<const char *, const char *, const char *>> buttons = {
            {"refreshButton", "Aggiorna", "refresh"}, {"joinButton", "Entra con invito", "mail_outline"}, {"createButton", "Crea server", "add"}};
        for (const auto &[name, tip, icon] : buttons) {
            QQuickItem *button = harness.findVisible(QString::fromLatin1(name));
            // Passes the object name as the message, so a failure tells which button is missing.
            QVERIFY2(button, name);
            QCOMPARE(button->property("toolTip").toString(), QString::fromUtf8(tip));
            QCOMPARE(button->property("iconName").toString(), QString::fromUtf8(icon));
        }
        // Taken after the branches, so the "refused" and "empty" rows picture the list as it is
        // after their refresh.
        harness.saveScreenshot(QStringLiteral("servers-") + kind);
    }

    // Records as the service might send them: an empty name shows "?" and an empty title; a
    // server without an integer id is listed but opens nothing; a failed reload keeps the list.
    void viewOddRecordsAndFailedReload()
    {
        SettingsScope settings;
        TemporarySessionHome home;
        // The handler below never looks at the token, so any text will do.
        home.writeSession(sessionWith("tok"));
        // Captured by reference and declared before the server, so it lives as long as the
        // handler. Setting it changes the answer to the next request.
        bool failing = false;
        TlsTestServer server;
        // An id of 3 is an integer, while 4.0 is written as a fraction although its value is
        // whole. That makes row 1 the one that must not open.
        server.setHandler([&failing](const TestRequest &) {
            return failing ? TestResponse::json(500, R"({"error":{"message":"Servizio in manutenzione."}})")
                           : TestResponse::json(200, R"({"servers":[{"id":3,"name":""},{"id":4.0,"name":"Quattro"}]})");
        });
        useTestServer(server);
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        QSignalSpy opened(state, &ServersScreenState::serverOpened);
        QTRY_VERIFY(harness.findVisible("serverRow1"));
        QCOMPARE(shownNames(harness), (QStringList{QString(), "Quattro"}));
        QCOMPARE(textOf(harness.findVisible("avatarLetter", harness.findVisible("serverRow0"))), QStringLiteral("?"));

        // The row that must stay shut is clicked first. Had it opened, the first signal would not
        // carry id 3, so the two checks below cover both clicks.
        harness.click(harness.findVisible("serverRow1"));
        harness.click(harness.findVisible("serverRow0"));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), (QVariantList{qint64(3), QString()}));
        // Back from that server, the list reloads (still answered).
        returnFromServerScreen(harness);
        QTRY_VERIFY(!state->loading());
        QVERIFY(waitForRequestsToEnd());

        // Set only after the reload on return has ended. Any sooner, that reload could take the
        // 500 meant for the refresh.
        failing = true;
        harness.click(harness.findVisible("refreshButton"));
        QTRY_VERIFY(!state->loading());
        // The state keeps the refusal's text even though the view does not show it: with rows to
        // show, the list stays and the error body remains hidden.
        QCOMPARE(state->errorText(), QStringLiteral("Servizio in manutenzione."));
        QCOMPARE(shownNames(harness).size(), 2);
        QVERIFY(!harness.findVisible("errorText"));
        QVERIFY(waitForRequestsToEnd());
    }

    // Both dialogs: their texts, and that a blank answer, "Annulla" and Escape send nothing.
    void dialogsSendNothingUnlessConfirmed_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("confirm");
        // True for the rows that are cancelled or escaped. Their text would work if it were sent,
        // so only the way of closing can explain that nothing happens.
        QTest::addColumn<bool>("validText"); // a name, or a working invite code; else spaces
        QTest::addColumn<Close>("close");
        struct Dialog { const char *button, *field, *title, *label, *confirm; };
        struct Ending { const char *how; bool validText; Close close; };
        // Two dialogs times three endings make six rows.
        for (const Dialog &d : {Dialog{"createButton", "serverNameField", "Crea server", "Nome server", "Crea"},
                                Dialog{"joinButton", "inviteCodeField", "Entra con invito", "Codice invito", "Entra"}}) {
            for (const Ending &e : {Ending{"only spaces", false, Close::Confirm}, Ending{"Annulla", true, Close::Cancel},
                                    Ending{"Escape", true, Close::Escape}}) {
                // The row name joins title and ending, as in "Crea server, Escape".
                QTest::newRow((QByteArray(d.title) + ", " + e.how).constData())
                    << QString::fromUtf8(d.button) << QString::fromUtf8(d.field) << QString::fromUtf8(d.title)
                    << QString::fromUtf8(d.label) << QString::fromUtf8(d.confirm) << e.validText << e.close;
            }
        }
    }

    void dialogsSendNothingUnlessConfirmed()
    {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, confirm);
        QFETCH(bool, validText);
        QFETCH(Close, close);

        const QByteArray token = signInNewUser();
        // Three spaces, a working invite code or a plain name. invitation() runs only for the join
        // dialog with valid text, so the other rows create no foreign server.
        const QString typed = !validText ? QStringLiteral("   ")
                              : button == "joinButton" ? invitation(QStringLiteral("Altrui")).second
                                                       : QStringLiteral("Mio");
        // Catches an invitation that gave no code. The three spaces pass, as nothing is trimmed
        // here.
        QVERIFY(!typed.isEmpty());
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        // The first load has to be over before the spies are made; otherwise its end would count
        // as a reload caused by the dialog.
        QTRY_VERIFY(harness.findVisible("emptyText"));
        QSignalSpy opened(state, &ServersScreenState::serverOpened);
        QSignalSpy loads(state, &ServersScreenState::loadingChanged);
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        harness.click(harness.findVisible(button));
        QTRY_VERIFY(harness.findVisible(field));
        QQuickItem *input = harness.findVisible(field);
        QCOMPARE(textOf(harness.findVisible("dialogTitle")), title);
        QCOMPARE(input->property("label").toString(), label);
        QCOMPARE(input->property("text").toString(), QString());
        QCOMPARE(textOf(harness.findVisible("dialogCancel")), QStringLiteral("Annulla"));
        QCOMPARE(textOf(harness.findVisible("dialogConfirm")), confirm);
        harness.typeText(input, typed);
        harness.saveScreenshot(QStringLiteral("servers-dialog-") + button);

        // Escape goes to the window, as a real key press would, and not to a button or the field.
        if (close == Close::Escape)
            QTest::keyClick(harness.window(), Qt::Key_Escape);
        else
            harness.click(harness.findVisible(close == Close::Confirm ? "dialogConfirm" : "dialogCancel"));
        // The dialog closes in all three endings, even when only spaces are confirmed.
        QTRY_VERIFY(!harness.findVisible(field));
        // A request still on its way could change the counts later, so the zeros below are read
        // only once nothing is pending.
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(opened.size(), 0);
        QCOMPARE(loads.size(), 0);
        QCOMPARE(notices.size(), 0);
        // Asks the service itself, which would reveal a server made or joined without any signal
        // from the screen.
        QCOMPARE(serverNames(token), QStringList());

        // The next opening starts empty.
        harness.click(harness.findVisible(button));
        QTRY_VERIFY(harness.findVisible(field));
        QCOMPARE(harness.findVisible(field)->property("text").toString(), QString());
    }

    // A new server opens at once under the name as typed, trimmed; the list shows it once its
    // screen has closed.
    void createdServerOpensThenAppears()
    {
        const QByteArray token = signInNewUser();
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        QTRY_VERIFY(harness.findVisible("emptyText"));
        QSignalSpy opened(state, &ServersScreenState::serverOpened);

        harness.click(harness.findVisible("createButton"));
        QTRY_VERIFY(harness.findVisible("serverNameField"));
        // Two spaces before and one after. The service's record and the signal must both carry the
        // name without them.
        harness.typeText(harness.findVisible("serverNameField"), QStringLiteral("  Gita in Montagna "));
        harness.click(harness.findVisible("dialogConfirm"));
        QTRY_COMPARE(opened.size(), 1);
        // The service chooses the id, so the expected one is read from its own list. The size
        // check guards the at(0) that follows.
        const QCborArray mine = readAs(token, QStringLiteral("servers")).answer.value_or(QCborMap()).value(QStringLiteral("servers")).toArray();
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Gita in Montagna"));
        QCOMPARE(opened.at(0), (QVariantList{mine.at(0).toMap().value(QStringLiteral("id")).toInteger(), QStringLiteral("Gita in Montagna")}));
        // The server's screen is on top, opened with the same two values.
        QCOMPARE(harness.pushes().size(), 1);
        // Only the end of the address is compared, so the place the QML is loaded from does not
        // matter. The properties are compared as a whole map, so an extra one would fail.
        const QVariantMap pushed = harness.pushes().at(0).toMap();
        QVERIFY(pushed.value("url").toString().endsWith(QStringLiteral("/ServerScreen.qml")));
        QCOMPARE(pushed.value("properties").toMap(),
                 (QVariantMap{{"serverId", opened.at(0).at(0)}, {"name", QStringLiteral("Gita in Montagna")}}));
        // Gives a stray reload the time to fill the model; without the wait, the 0 below could
        // simply be too early.
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(state->servers()->count(), 0); // nothing reloads while the server shows

        returnFromServerScreen(harness);
        // Closing the server's screen starts the reload, whose answer comes later, hence the
        // waiting compare.
        QTRY_COMPARE(shownNames(harness), QStringList{"Gita in Montagna"});
    }

    // Joining reloads the list before the joined server opens, without its name; closing that
    // server's screen reloads nothing more.
    void joinedServerReloadsBeforeOpening()
    {
        const QByteArray token = signInNewUser();
        // The server belongs to another user, so the list is still empty before the join.
        const auto [server, code] = invitation(QStringLiteral("Cucina"));
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        QTRY_VERIFY(harness.findVisible("emptyText"));
        QSignalSpy opened(state, &ServersScreenState::serverOpened);
        // Notes the loading flag at the moment of the signal. By the time the test sees that the
        // signal came, the reload may already be over.
        QList<bool> loadingWhenOpened;
        connect(state, &ServersScreenState::serverOpened, this, [&] { loadingWhenOpened.append(state->loading()); });

        harness.click(harness.findVisible("joinButton"));
        QTRY_VERIFY(harness.findVisible("inviteCodeField"));
        // The spaces around the code must be trimmed away for the join to succeed.
        harness.typeText(harness.findVisible("inviteCodeField"), QStringLiteral(" ") + code + QStringLiteral(" "));
        harness.click(harness.findVisible("dialogConfirm"));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0), (QVariantList{server, QString()}));
        // A single true means one signal, sent while the reload was still running.
        QCOMPARE(loadingWhenOpened, QList<bool>{true});
        QTRY_COMPARE(state->servers()->count(), 1);

        // The join's own reload must end before the new spy is made, or its last change of loading
        // would be counted against the return.
        QVERIFY(waitForRequestsToEnd());
        QSignalSpy loads(state, &ServersScreenState::loadingChanged);
        returnFromServerScreen(harness);
        // Compared without waiting: the list already holds the server from the reload after the
        // join.
        QCOMPARE(shownNames(harness), QStringList{"Cucina"});
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(loads.size(), 0);
    }

    // A server opened from the list and left there is gone when the list shows again; a
    // refused join says why in the window's snackbar and changes nothing.
    void openedServerReloadsAndRefusalsShow()
    {
        // Servers of others': an owner may not leave his own.
        const QByteArray token = signInNewUser();
        // Each invitation registers another owner. The joins are done before the screen exists, so
        // its first load brings both servers; a refused join gives id 0 and stops the test.
        for (const char *name : {"Primo", "Secondo"})
            QVERIFY(serverIdOf(sendAs(token, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), invitation(QString::fromUtf8(name)).second))));
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        auto *state = harness.state<ServersScreenState>();
        QTRY_COMPARE(shownNames(harness).size(), 2);
        QSignalSpy opened(state, &ServersScreenState::serverOpened);
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        // Taken before the row is opened, since after the reload row 0 is the other server.
        const QString left = shownNames(harness).at(0);
        harness.click(harness.findVisible("serverRow0"));
        QTRY_COMPARE(opened.size(), 1);
        // The id comes from the signal because the service decides which of the two servers stands
        // first.
        const qint64 id = opened.at(0).at(0).toLongLong();
        QCOMPARE(opened.at(0).at(1).toString(), left);
        // Left through the service directly, so the screen can learn of it only by reloading.
        QVERIFY(actAs(token, QStringLiteral("servers/%1/leave").arg(id)).answer);
        returnFromServerScreen(harness);
        QTRY_COMPARE(shownNames(harness).size(), 1);
        QVERIFY(!shownNames(harness).contains(left));

        // The same bad code sent directly gives the text that the snackbar must repeat.
        const QString refusal = sendAs(token, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), QStringLiteral("nessuno"))).failure;
        QVERIFY(!refusal.isEmpty());
        harness.click(harness.findVisible("joinButton"));
        QTRY_VERIFY(harness.findVisible("inviteCodeField"));
        harness.typeText(harness.findVisible("inviteCodeField"), QStringLiteral("nessuno"));
        harness.click(harness.findVisible("dialogConfirm"));
        // The spy has been listening since before the first server opened, so a single notice also
        // means that leaving and reloading raised none.
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), refusal);
        QVERIFY(waitForRequestsToEnd());
        // Still the one signal from the row clicked earlier: the refused join opened nothing.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(shownNames(harness).size(), 1);
    }

    // A short pull springs back; a long one reloads.
    void viewPullToRefresh()
    {
        const QByteArray token = signInNewUser();
        QVERIFY(serverIdOf(sendAs(token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Uno")))));
        ScreenHarness harness(QStringLiteral("ServersScreen"));
        QTRY_COMPARE(shownNames(harness), QStringList{"Uno"});
        // Made after the list has loaded, so the screen is now out of date. The number of rows
        // then tells whether a pull reloaded: 1 means no, 2 means yes.
        QVERIFY(serverIdOf(sendAs(token, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Due")))));
        QQuickItem *list = harness.findVisible("serverList");

        // 30 stays short of the pull that reloads and 300 goes past it. The wait lets a wrongly
        // started reload finish before the rows are counted.
        QVERIFY(harness.pullDown(list, 30));
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(shownNames(harness).size(), 1);
        QVERIFY(harness.pullDown(list, 300));
        QTRY_COMPARE(shownNames(harness).size(), 2);
    }
};

// The class with Q_OBJECT lives in this .cpp, so the moc output has to be included below it for
// the program to link.
QTEST_MAIN(TestServersScreen)
#include "test_servers_screen.moc"
