// What a screen reader is told: the accessible tree of each screen of the shell (start gate,
// sign-in, registration, the friends and profile sections in both layouts), of the shared
// controls (dialog, sheet, drop-down) and of every screen's failed load, read in-process the
// way the platform bridge reads it, against the local service.

#include <QCborArray>
#include <QCborMap>
#include <QQuickItem>
#include <QTest>

#include "accessible_tree.h"
#include "foundation/notices.h"
#include "app_harness.h"
#include "local_service.h"
#include "qml_scene.h"
#include "screen_harness.h"
#include "service_calls.h"
#include "settings_scope.h"
#include "tls_test_server.h"

namespace {

const QSize phone(420, 800);
const QSize desktop(1100, 720);

// The failures of the rule, with the whole tree when there are any.
QByteArray problemsIn(const QList<AccessibleNode> &nodes)
{
    const QStringList problems = accessibilityProblems(nodes);
    if (problems.isEmpty())
        return {};
    return (problems.join(QLatin1Char('\n')) + QStringLiteral("\n--- tree ---\n") + dumpAccessibleTree(nodes)).toUtf8();
}

#define VERIFY_NO_PROBLEMS(nodes)                                                                                      \
    do {                                                                                                               \
        const QByteArray found = problemsIn(nodes);                                                                    \
        QVERIFY2(found.isEmpty(), found.constData());                                                                  \
    } while (false)

// The role of the one node with this name, or NoRole when there is none or more than one.
QAccessible::Role roleNamed(const QList<AccessibleNode> &nodes, const QString &name)
{
    const QList<AccessibleNode> named = nodesNamed(nodes, name);
    return named.size() == 1 ? named.constFirst().role : QAccessible::NoRole;
}

int indexOf(const QList<AccessibleNode> &nodes, const QObject *object)
{
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).object == object)
            return i;
    }
    return -1;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna; // friends with bruno; a request from carla, one to dario; erika blocked

    // The app signed in as anna, on the given section of its home screen (1 friends,
    // 3 profile) once it has loaded.
    std::unique_ptr<AppHarness> signedInOn(QSize size, int section)
    {
        m_home.writeSession(sessionWith(m_anna));
        auto app = std::make_unique<AppHarness>(size);
        if (!QTest::qWaitFor([&] { return app->currentScreenType() == QLatin1String("HomeScreen"); }))
            return nullptr;
        app->click(app->findVisible(QStringLiteral("navDestination%1").arg(section), app->currentScreen()));
        const QString loaded = section == 1 ? QStringLiteral("friendRow0") : QStringLiteral("profileDetails");
        if (!QTest::qWaitFor([&] { return app->findVisible(loaded) != nullptr; }) || !waitForRequestsToEnd())
            return nullptr;
        return app;
    }

    std::unique_ptr<AppHarness> onLoginScreen(QSize size, bool registration)
    {
        m_home.writeSession("{}");
        auto app = std::make_unique<AppHarness>(size);
        if (!QTest::qWaitFor([&] { return app->currentScreenType() == QLatin1String("LoginScreen"); }))
            return nullptr;
        if (registration) {
            app->click(app->findVisible(QStringLiteral("registerLink")));
            if (!QTest::qWaitFor([&] { return app->currentScreenType() == QLatin1String("RegisterScreen"); }))
                return nullptr;
            // Let the push settle: during it both screens are in sight.
            if (!QTest::qWaitFor([&] { return !app->stack()->property("busy").toBool(); }))
                return nullptr;
        }
        return app;
    }

private slots:
    void initTestCase();

    void walkerReadsTheLoginScreen();
    void ruleCatchesUnnamedAndGenericControls();
    void shellScreensPassTheRule_data();
    void shellScreensPassTheRule();
    void popupsPassTheRule();
    void iconButtonNames_data();
    void iconButtonNames();
    void listRowReadsAsOneItem();
    void messagesAreAnnounced();
    void loadErrorsAreAlerts_data();
    void loadErrorsAreAlerts();
};

void TestAccessibility::initTestCase()
{
    // As for a user whose screen reader runs before the app starts.
    switchAccessibilityOn();

    QVERIFY(m_service.start());
    useLocalService(m_service);
    m_anna = registerUser(QStringLiteral("anna"));
    const QByteArray bruno = registerUser(QStringLiteral("bruno"));
    const QByteArray carla = registerUser(QStringLiteral("carla"));
    QVERIFY(!registerUser(QStringLiteral("dario")).isEmpty());
    QVERIFY(!registerUser(QStringLiteral("erika")).isEmpty());
    QVERIFY(!m_anna.isEmpty() && !bruno.isEmpty() && !carla.isEmpty());
    QVERIFY(sendAs(bruno, QStringLiteral("friends/requests"), requestBody({{"username", "anna"}})).answer);
    const Settled requests = readAs(m_anna, QStringLiteral("friends/requests"));
    QVERIFY(requests.answer);
    const QCborValue fromBruno = requests.answer->value(QStringLiteral("incoming")).toArray().at(0).toMap().value(QStringLiteral("id"));
    QVERIFY(sendAs(m_anna, QStringLiteral("friends/respond"), requestBody({{"request_id", fromBruno}, {"action", "accept"}})).answer);
    QVERIFY(sendAs(carla, QStringLiteral("friends/requests"), requestBody({{"username", "anna"}})).answer);
    QVERIFY(sendAs(m_anna, QStringLiteral("friends/requests"), requestBody({{"username", "dario"}})).answer);
    QVERIFY(sendAs(m_anna, QStringLiteral("friends/block"), requestBody({{"username", "erika"}})).answer);
}

// The walker itself, on a screen whose controls are known: the form's buttons are there with
// their labels as names, and the hidden back arrow is not.
void TestAccessibility::walkerReadsTheLoginScreen()
{
    ScreenHarness harness(QStringLiteral("LoginScreen"));
    QVERIFY(harness.findVisible(QStringLiteral("loginButton")));

    const QList<AccessibleNode> nodes = accessibleTree(harness.window());
    QVERIFY(!nodes.isEmpty());
    QCOMPARE(nodes.constFirst().role, QAccessible::Window);

    const QList<AccessibleNode> login = nodesFor(nodes, harness.find(QStringLiteral("loginButton")));
    QVERIFY2(login.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
    QCOMPARE(login.constFirst().role, QAccessible::Button);
    QCOMPARE(login.constFirst().name, QStringLiteral("Accedi"));
    QVERIFY(login.constFirst().pressable());
    QCOMPARE(nodesNamed(nodes, QStringLiteral("Nuovo su Murvo? Crea un account")).size(), 1);
    const QList<AccessibleNode> email = nodesFor(nodes, keyTarget(harness.find(QStringLiteral("emailField"))));
    QCOMPARE(email.size(), 1);
    QCOMPARE(email.constFirst().role, QAccessible::EditableText);
    QCOMPARE(email.constFirst().name, QStringLiteral("Email"));
    // A password field is never named (Qt keeps the name from a reader); its label is read
    // as its description.
    const QList<AccessibleNode> password = nodesFor(nodes, keyTarget(harness.find(QStringLiteral("passwordField"))));
    QCOMPARE(password.size(), 1);
    QVERIFY(password.constFirst().state.passwordEdit);
    QCOMPARE(password.constFirst().description, QStringLiteral("Password"));
    // The app bar's back arrow is there but hidden on the first screen: it is not read.
    QVERIFY(harness.find(QStringLiteral("backButton")));
    QVERIFY(nodesFor(nodes, harness.find(QStringLiteral("backButton"))).isEmpty());
    VERIFY_NO_PROBLEMS(nodes);
}

// The rule finds what a reader could not tell apart: an icon button whose name was left out,
// a focusable item with no role, a sheet without a title, a password field without its label.
// Named, the same controls pass.
void TestAccessibility::ruleCatchesUnnamedAndGenericControls()
{
    QmlScene scene(R"qml(Column {
        id: root
        width: 400; height: 600
        property string tip
        property string sheetTitle
        property string passwordLabel
        IconButton { objectName: "icon"; iconName: "refresh"; toolTip: root.tip }
        Rectangle { objectName: "bare"; width: 40; height: 40; activeFocusOnTab: true; Accessible.name: "Riquadro" }
        FloatingTextField { objectName: "password"; hidden: true; label: root.passwordLabel }
        BottomSheet { objectName: "sheet"; title: root.sheetTitle; TextButton { text: "Espelli" } }
    })qml", {400, 600});
    QVERIFY(scene.ready());
    QMetaObject::invokeMethod(scene.root()->findChild<QObject *>(QStringLiteral("sheet")), "open");
    QTRY_VERIFY(!nodesNamed(accessibleTree(&scene.window()), QStringLiteral("Espelli")).isEmpty());

    QStringList problems = accessibilityProblems(accessibleTree(&scene.window()));
    const auto mentions = [&](const QString &what, const QString &objectName) {
        for (const QString &problem : problems) {
            if (problem.startsWith(what) && problem.contains(objectName))
                return true;
        }
        return false;
    };
    QVERIFY2(mentions(QStringLiteral("no name: Button"), QStringLiteral("icon")), qPrintable(problems.join('\n')));
    QVERIFY2(mentions(QStringLiteral("generic role:"), QStringLiteral("bare")), qPrintable(problems.join('\n')));
    QVERIFY2(mentions(QStringLiteral("no name: EditableText"), QStringLiteral("password")), qPrintable(problems.join('\n')));
    QVERIFY2(mentions(QStringLiteral("no name: Dialog"), QStringLiteral("QQuickPopupItem")), qPrintable(problems.join('\n')));
    QCOMPARE(problems.size(), 4);

    scene.root()->setProperty("tip", QStringLiteral("Aggiorna"));
    scene.root()->setProperty("sheetTitle", QStringLiteral("Membro"));
    scene.root()->setProperty("passwordLabel", QStringLiteral("Password"));
    problems = accessibilityProblems(accessibleTree(&scene.window()));
    QCOMPARE(problems.size(), 1);
    QVERIFY(mentions(QStringLiteral("generic role:"), QStringLiteral("bare")));
}

void TestAccessibility::shellScreensPassTheRule_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QSize>("size");
    for (const char *screen : {"gate error", "sign-in", "registration", "friends", "profile"}) {
        QTest::addRow("%s, phone layout", screen) << QString::fromLatin1(screen) << phone;
        QTest::addRow("%s, desktop layout", screen) << QString::fromLatin1(screen) << desktop;
    }
}

// Every control of every screen of the shell has a name and its role, in both layouts; on the
// friends section on each of its four pages.
void TestAccessibility::shellScreensPassTheRule()
{
    QFETCH(QString, screen);
    QFETCH(QSize, size);

    std::unique_ptr<AppHarness> app;
    if (screen == QLatin1String("gate error")) {
        // A token that is not a text: the session cannot be read.
        m_home.writeSession(R"({"token":5})");
        app = std::make_unique<AppHarness>(size);
        QTRY_VERIFY(app->findVisible(QStringLiteral("retryButton")));
    } else if (screen == QLatin1String("sign-in") || screen == QLatin1String("registration")) {
        app = onLoginScreen(size, screen == QLatin1String("registration"));
    } else {
        app = signedInOn(size, screen == QLatin1String("friends") ? 1 : 3);
    }
    QVERIFY(app);
    const QList<AccessibleNode> nodes = accessibleTree(app->window());
    VERIFY_NO_PROBLEMS(nodes);
    // The navigation reads as four named tabs, the selected one marked.
    if (app->currentScreenType() == QLatin1String("HomeScreen")) {
        const QStringList sections = {"Messaggi", "Amici", "Server", "Profilo"};
        for (int i = 0; i < sections.size(); ++i) {
            QList<AccessibleNode> tab = nodesNamed(nodes, sections.at(i));
            tab.removeIf([](const AccessibleNode &node) { return node.role != QAccessible::PageTab; });
            QCOMPARE(tab.size(), 1);
            QCOMPARE(bool(tab.constFirst().state.checked), i == (screen == QLatin1String("friends") ? 1 : 3));
        }
    }
    if (screen != QLatin1String("friends"))
        return;

    for (int page = 1; page < 4; ++page) {
        app->click(app->findVisible(QStringLiteral("tab%1").arg(page)));
        QTRY_VERIFY(app->findVisible(QStringList{"allPage", "onlinePage", "requestsPage", "blockedPage"}.at(page)));
        const QList<AccessibleNode> pageNodes = accessibleTree(app->window());
        VERIFY_NO_PROBLEMS(pageNodes);
    }
    // On the last page: the block field, its button and erika's row with "Sblocca".
    const QList<AccessibleNode> blocked = accessibleTree(app->window());
    QCOMPARE(roleNamed(blocked, QStringLiteral("Blocca username")), QAccessible::EditableText);
    QCOMPARE(roleNamed(blocked, QStringLiteral("@erika")), QAccessible::ListItem);
    QCOMPARE(roleNamed(blocked, QStringLiteral("Sblocca")), QAccessible::Button);
}

// The dialog, the sheet and the drop-down with its menu open, each read by its name.
void TestAccessibility::popupsPassTheRule()
{
    QmlScene scene(R"qml(Item {
        width: 420; height: 700
        DropDownMenu {
            objectName: "dropDown"
            width: 280
            label: "Ruolo"
            textRole: "name"
            model: ListModel { ListElement { name: "Admin" } ListElement { name: "Cuochi" } }
        }
        AppDialog {
            objectName: "dialog"
            title: "Nuovo gruppo"
            confirmText: "Crea"
            contentItem: Column {
                spacing: 16
                FloatingTextField { width: parent.width; label: "Nome gruppo" }
                FloatingTextField { width: parent.width; label: "Amici (virgola, min 2)"; placeholderText: "mario, lucia" }
            }
        }
        BottomSheet {
            objectName: "sheet"
            title: "@marco"
            PlainText { text: "Membro del server" }
            TextButton { text: "Espelli" }
        }
    })qml", {420, 700});
    QVERIFY(scene.ready());
    QQuickItem *dropDown = scene.find(QStringLiteral("dropDown"));
    dropDown->setProperty("currentIndex", 1);

    QObject *dialog = scene.root()->findChild<QObject *>(QStringLiteral("dialog"));
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QList<AccessibleNode> nodes = accessibleTree(&scene.window());
    VERIFY_NO_PROBLEMS(nodes);
    QCOMPARE(roleNamed(nodes, QStringLiteral("Nuovo gruppo")), QAccessible::Dialog);
    const QList<AccessibleNode> members = nodesNamed(nodes, QStringLiteral("Amici (virgola, min 2)"));
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.constFirst().description, QStringLiteral("mario, lucia"));
    // The keyboard is in the first field.
    QVERIFY(nodesNamed(nodes, QStringLiteral("Nome gruppo")).constFirst().state.focused);
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());

    QObject *sheet = scene.root()->findChild<QObject *>(QStringLiteral("sheet"));
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    nodes = accessibleTree(&scene.window());
    VERIFY_NO_PROBLEMS(nodes);
    QCOMPARE(roleNamed(nodes, QStringLiteral("@marco")), QAccessible::Dialog);
    QMetaObject::invokeMethod(sheet, "close");
    QTRY_VERIFY(!sheet->property("visible").toBool());

    scene.click(dropDown);
    QTRY_VERIFY(dropDown->property("popup").value<QObject *>()->property("opened").toBool());
    // The menu lays its items out as it opens.
    QTRY_COMPARE(roleNamed(accessibleTree(&scene.window()), QStringLiteral("Admin")), QAccessible::ListItem);
    nodes = accessibleTree(&scene.window());
    VERIFY_NO_PROBLEMS(nodes);
    const QList<AccessibleNode> field = nodesFor(nodes, dropDown);
    QVERIFY2(field.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
    QCOMPARE(field.constFirst().role, QAccessible::ComboBox);
    QCOMPARE(field.constFirst().name, QStringLiteral("Ruolo"));
    QCOMPARE(field.constFirst().description, QStringLiteral("Cuochi"));
    QCOMPARE(roleNamed(nodes, QStringLiteral("Cuochi")), QAccessible::ListItem);
}

void TestAccessibility::iconButtonNames_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("back arrow") << "registration" << "backButton" << "Back";
    QTest::newRow("friends: refresh") << "friends" << "refreshButton" << "Aggiorna";
    QTest::newRow("friends: message") << "friends" << "messageButton" << "Messaggio";
    QTest::newRow("friends: remove") << "friends" << "removeButton" << "Rimuovi";
    QTest::newRow("requests: accept") << "requests" << "acceptButton" << "Accetta";
    QTest::newRow("requests: decline") << "requests" << "declineButton" << "Rifiuta";
    QTest::newRow("profile: sign out") << "profile" << "logoutButton" << "Esci";
}

// The buttons that show only an icon are read by what they do.
void TestAccessibility::iconButtonNames()
{
    QFETCH(QString, where);
    QFETCH(QString, button);
    QFETCH(QString, name);

    std::unique_ptr<AppHarness> app;
    if (where == QLatin1String("registration")) {
        app = onLoginScreen(phone, true);
    } else {
        app = signedInOn(phone, where == QLatin1String("profile") ? 3 : 1);
        if (app && where == QLatin1String("requests")) {
            app->click(app->findVisible(QStringLiteral("tab2")));
            QTRY_VERIFY(app->findVisible(QStringLiteral("incomingRow0")));
        }
    }
    QVERIFY(app);
    QQuickItem *item = app->findVisible(button, app->currentScreen());
    QVERIFY(item);
    const QList<AccessibleNode> node = nodesFor(accessibleTree(app->window()), item);
    QCOMPARE(node.size(), 1);
    QCOMPARE(node.constFirst().role, QAccessible::Button);
    QCOMPARE(node.constFirst().name, name);
    QVERIFY(node.constFirst().pressable());
}

// A friend's row is one list item, "@bruno, Online" (or Offline): its texts and its avatar are not read on
// their own, and the two buttons at its end are buttons of their own inside it.
void TestAccessibility::listRowReadsAsOneItem()
{
    auto app = signedInOn(phone, 1);
    QVERIFY(app);
    QQuickItem *row = app->findVisible(QStringLiteral("friendRow0"));
    const QList<AccessibleNode> nodes = accessibleTree(app->window());
    const int index = indexOf(nodes, row);
    QVERIFY2(index >= 0, qPrintable(dumpAccessibleTree(nodes)));
    QCOMPARE(nodes.at(index).role, QAccessible::ListItem);
    const QString presence = textOf(app->findVisible(QStringLiteral("tileSubtitle"), row));
    QVERIFY(presence == QLatin1String("Online") || presence == QLatin1String("Offline"));
    QCOMPARE(nodes.at(index).name, QStringLiteral("@bruno, ") + presence);
    const QList<AccessibleNode> inside = descendantsOf(nodes, index);
    QStringList read;
    for (const AccessibleNode &node : inside)
        read.append(node.describe());
    QCOMPARE(inside.size(), 2);
    QCOMPARE(inside.at(0).role, QAccessible::Button);
    QCOMPARE(inside.at(0).name, QStringLiteral("Messaggio"));
    QCOMPARE(inside.at(1).role, QAccessible::Button);
    QCOMPARE(inside.at(1).name, QStringLiteral("Rimuovi"));
    // Nowhere else is the row's title read again.
    QCOMPARE(nodesNamed(nodes, QStringLiteral("@bruno")).size(), 0);
}

// Messages that appear are alerts, which readers announce as they come: the window's snackbar
// and the sign-in form's error box. Gone, they are not read any more.
void TestAccessibility::messagesAreAnnounced()
{
    auto app = onLoginScreen(phone, false);
    QVERIFY(app);
    app->typeText(app->findVisible(QStringLiteral("emailField")), QStringLiteral("nessuno@example.com"));
    app->typeText(app->findVisible(QStringLiteral("passwordField")), QStringLiteral("sbagliata"));
    app->click(app->findVisible(QStringLiteral("loginButton")));
    QQuickItem *errorBox = nullptr;
    QTRY_VERIFY((errorBox = app->findVisible(QStringLiteral("errorBox"))));
    QList<AccessibleNode> nodes = accessibleTree(app->window());
    QList<AccessibleNode> alert = nodesFor(nodes, errorBox);
    QCOMPARE(alert.size(), 1);
    QCOMPARE(alert.constFirst().role, QAccessible::AlertMessage);
    QCOMPARE(alert.constFirst().name, textOf(errorBox));
    QVERIFY(!alert.constFirst().name.isEmpty());

    QQuickItem *host = app->find(QStringLiteral("snackbarHost"));
    QVERIFY(host);
    QVERIFY(nodesFor(nodes, host).isEmpty());
    host->setProperty("timeout", 1500);
    Notices::instance()->show(QStringLiteral("Utente non trovato."));
    QTRY_COMPARE(nodesFor(accessibleTree(app->window()), host).size(), 1);
    nodes = accessibleTree(app->window());
    alert = nodesFor(nodes, host);
    QCOMPARE(alert.constFirst().role, QAccessible::AlertMessage);
    QCOMPARE(alert.constFirst().name, QStringLiteral("Utente non trovato."));
    // Its text is not read a second time.
    QCOMPARE(nodesNamed(nodes, QStringLiteral("Utente non trovato.")).size(), 1);
    QTRY_VERIFY(nodesFor(accessibleTree(app->window()), host).isEmpty());
}

void TestAccessibility::loadErrorsAreAlerts_data()
{
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("reason");
    const QByteArray signedIn = R"({"token":"tok-anna"})";
    const QString refusal = QStringLiteral("Servizio in manutenzione.");
    QTest::newRow("start, unreadable session") << QByteArray("Gate {}") << QByteArray(R"({"token":5})")
                                                << QStringLiteral("Il token salvato non è un testo.");
    QTest::newRow("threads") << QByteArray("ThreadsScreen {}") << signedIn << refusal;
    QTest::newRow("friends") << QByteArray("FriendsScreen {}") << signedIn << refusal;
    QTest::newRow("servers") << QByteArray("ServersScreen {}") << signedIn << refusal;
    QTest::newRow("server") << QByteArray(R"(ServerScreen { serverId: 3; name: "Amici" })") << signedIn << refusal;
    QTest::newRow("profile") << QByteArray("ProfileTab {}") << signedIn << refusal;
    QTest::newRow("chat") << QByteArray(R"(ChatScreen { threadId: 5; title: "Chat" })") << signedIn << refusal;
    QTest::newRow("channel") << QByteArray(R"(ServerChannelScreen { channelId: 7; name: "generale" })") << signedIn
                             << refusal;
}

// A load that fails says why where the screen shows it, and a reader announces it as it shows:
// an alert named by the reason, which is not read a second time as a label of its own.
void TestAccessibility::loadErrorsAreAlerts()
{
    QFETCH(QByteArray, view);
    QFETCH(QByteArray, session);
    QFETCH(QString, reason);

    SettingsScope settings;
    TlsTestServer server;
    server.setHandler([](const TestRequest &) {
        return TestResponse::json(500, R"({"error":{"message":"Servizio in manutenzione."}})");
    });
    useTestServer(server);
    m_home.writeSession(session);

    QmlScene scene(view, phone);
    QVERIFY(scene.ready());
    QTRY_VERIFY(!nodesNamed(accessibleTree(&scene.window()), reason).isEmpty());
    const QList<AccessibleNode> nodes = accessibleTree(&scene.window());
    const QList<AccessibleNode> named = nodesNamed(nodes, reason);
    QVERIFY2(named.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
    QVERIFY2(named.constFirst().role == QAccessible::AlertMessage, qPrintable(named.constFirst().describe()));
    VERIFY_NO_PROBLEMS(nodes);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
