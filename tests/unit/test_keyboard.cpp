// The shell and the shared controls driven from the keyboard alone, with real key events on the
// window, against the local service: Ctrl+1 … Ctrl+4 in both layouts, Escape (dialogs, the
// drop-down's menu, back one screen, nothing on the root), Enter and Escape in the dialogs, Tab
// through the sign-in and registration forms with the focus ring on the focused control, and
// F5 / Ctrl+F5 on the friends list.

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "app_harness.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"

namespace {

QString typeOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()).section(QStringLiteral("_QMLTYPE_"), 0, 0)
                  : QString();
}

// Shortcuts fire only in the focus window, as for the user.
bool activate(QQuickWindow *window)
{
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem()) {
        if (item == ancestor)
            return true;
    }
    return false;
}

// The focus ring of a control: the FocusRing among its items (the background's included).
const QQuickItem *ringOf(const QQuickItem *control)
{
    for (const QQuickItem *item : control->findChildren<QQuickItem *>()) {
        if (typeOf(item) == QLatin1String("FocusRing"))
            return item;
    }
    return nullptr;
}

bool ringShows(const QQuickItem *control)
{
    const QQuickItem *ring = control ? ringOf(control) : nullptr;
    return ring && ring->isVisible();
}

// The types of the views a Loader shows, in the order it shows them: after a control key whose
// effect is certain, it tells whether a key before it switched anything as well.
class LoadedViews : public QObject
{
    Q_OBJECT

public:
    explicit LoadedViews(QObject *loader) : QObject(loader)
    {
        connect(loader, SIGNAL(itemChanged()), this, SLOT(record()));
    }
    QStringList types;

private slots:
    void record()
    {
        if (QObject *item = parent()->property("item").value<QObject *>())
            types.append(typeOf(item));
    }
};

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna; // friends with bruno
    QByteArray m_carla;

    // The app signed in as anna, on its home screen, its window active.
    std::unique_ptr<AppHarness> signedIn(QSize size)
    {
        m_home.writeSession(sessionWith(m_anna));
        auto app = std::make_unique<AppHarness>(size);
        if (!QTest::qWaitFor([&] { return app->currentScreenType() == QLatin1String("HomeScreen"); }) || !activate(app->window()))
            return nullptr;
        return app;
    }

    // The section view the home screen shows now.
    static QQuickItem *section(AppHarness &app)
    {
        QQuickItem *loader = app.findVisible(QStringLiteral("sectionLoader"), app.currentScreen());
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    static QQuickItem *focused(AppHarness &app) { return app.window()->activeFocusItem(); }

private slots:
    void initTestCase();

    void sectionShortcuts_data();
    void sectionShortcuts();
    void escapeGoesBackOneScreen();
    void escapeOnTheRootDoesNothing();
    void dialogAnswersEnterAndEscape_data();
    void dialogAnswersEnterAndEscape();
    void newMessageDialogKeepsEnter();
    void enterPressesEveryKindOfControl_data();
    void enterPressesEveryKindOfControl();
    void dropDownFromTheKeyboard();
    void sheetKeepsTabAndClosesOnEscape();
    void focusRingOnlyFromTheKeyboard_data();
    void focusRingOnlyFromTheKeyboard();
    void gateRetriesFromTheKeyboard();
    void tabWalksTheForms_data();
    void tabWalksTheForms();
    void refreshKeysReloadFriends_data();
    void refreshKeysReloadFriends();
};

void TestKeyboard::initTestCase()
{
    QVERIFY(m_service.start());
    useLocalService(m_service);
    m_anna = registerUser(QStringLiteral("anna"));
    const QByteArray bruno = registerUser(QStringLiteral("bruno"));
    m_carla = registerUser(QStringLiteral("carla"));
    QVERIFY(!m_anna.isEmpty() && !bruno.isEmpty() && !m_carla.isEmpty());
    QVERIFY(sendAs(bruno, QStringLiteral("friends/requests"), requestBody({{"username", "anna"}})).answer);
    const Settled requests = readAs(m_anna, QStringLiteral("friends/requests"));
    QVERIFY(requests.answer);
    const QCborValue request = requests.answer->value(QStringLiteral("incoming")).toArray().at(0).toMap().value(QStringLiteral("id"));
    QVERIFY(sendAs(m_anna, QStringLiteral("friends/respond"), requestBody({{"request_id", request}, {"action", "accept"}})).answer);
}

void TestKeyboard::sectionShortcuts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QStringList>("views"); // the section view of Ctrl+1 … Ctrl+4
    QTest::newRow("phone layout") << QSize(420, 800)
                                  << QStringList{"ThreadsScreen", "FriendsScreen", "ServersScreen", "ProfileTab"};
    QTest::newRow("desktop layout") << QSize(1100, 720)
                                    << QStringList{"DmDesktop", "FriendsScreen", "ServerDesktop", "ProfileTab"};
}

// Each Ctrl+digit shows its section, in any order, and the rail or bar marks it.
void TestKeyboard::sectionShortcuts()
{
    QFETCH(QSize, size);
    QFETCH(QStringList, views);
    auto app = signedIn(size);
    QVERIFY(app);
    QTRY_COMPARE(typeOf(section(*app)), views.at(0));

    for (const int digit : {3, 2, 4, 1, 4}) {
        QTest::keyClick(app->window(), Qt::Key(Qt::Key_0 + digit), Qt::ControlModifier);
        QTRY_COMPARE(typeOf(section(*app)), views.at(digit - 1));
        QQuickItem *destination = app->findVisible(QStringLiteral("navDestination%1").arg(digit - 1), app->currentScreen());
        QVERIFY(destination);
        QVERIFY(destination->property("selected").toBool());
    }
    // A digit without Ctrl is only a digit: Ctrl+1 after it is the only switch there is.
    const LoadedViews shown(app->findVisible(QStringLiteral("sectionLoader"), app->currentScreen()));
    QTest::keyClick(app->window(), Qt::Key_2);
    QTest::keyClick(app->window(), Qt::Key_1, Qt::ControlModifier);
    QTRY_COMPARE(typeOf(section(*app)), views.at(0));
    QCOMPARE(shown.types, QStringList{views.at(0)});
}

// A screen opened on top (a conversation from the friends list, the registration form over the
// sign-in form) goes back with Escape, wherever the keyboard is in it; the home screen's
// shortcuts wait while it is covered.
void TestKeyboard::escapeGoesBackOneScreen()
{
    {
        auto app = signedIn(QSize(420, 800));
        QVERIFY(app);
        QTest::keyClick(app->window(), Qt::Key_2, Qt::ControlModifier);
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = app->findVisible(QStringLiteral("messageButton"), app->findVisible(QStringLiteral("friendRow0")))));
        app->click(message);
        QTRY_COMPARE(app->currentScreenType(), QStringLiteral("ChatScreen"));
        QCOMPARE(app->stackDepth(), 2);

        // Covered, the home screen does not switch sections.
        QTest::keyClick(app->window(), Qt::Key_4, Qt::ControlModifier);
        QTest::keyClick(app->window(), Qt::Key_Escape);
        QTRY_COMPARE(app->currentScreenType(), QStringLiteral("HomeScreen"));
        QCOMPARE(app->stackDepth(), 1);
        QTRY_COMPARE(typeOf(section(*app)), QStringLiteral("FriendsScreen"));
    }
    {
        m_home.writeSession("{}");
        AppHarness app(QSize(420, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        QVERIFY(activate(app.window()));
        app.click(app.findVisible(QStringLiteral("registerLink")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
        // The keyboard is in the user name field, where typing starts.
        QTRY_COMPARE(focused(app), keyTarget(app.findVisible(QStringLiteral("usernameField"))));
        QTest::keyClick(app.window(), Qt::Key_Escape);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        QCOMPARE(app.stackDepth(), 1);
    }
}

// Escape on the root screen, in the sign-in form or on the home screen, leaves everything as
// it was.
void TestKeyboard::escapeOnTheRootDoesNothing()
{
    auto app = signedIn(QSize(420, 800));
    QVERIFY(app);
    QTest::keyClick(app->window(), Qt::Key_2, Qt::ControlModifier);
    QTRY_VERIFY(app->findVisible(QStringLiteral("friendRow0")));
    QQuickItem *home = app->currentScreen();
    // Ctrl+1 after Escape is the control: once it has switched, Escape has been handled too.
    const LoadedViews shown(app->findVisible(QStringLiteral("sectionLoader"), home));
    QTest::keyClick(app->window(), Qt::Key_Escape);
    QTest::keyClick(app->window(), Qt::Key_1, Qt::ControlModifier);
    QTRY_COMPARE(typeOf(section(*app)), QStringLiteral("ThreadsScreen"));
    QCOMPARE(shown.types, QStringList{QStringLiteral("ThreadsScreen")});
    QCOMPARE(app->currentScreen(), home);
    QCOMPARE(app->stackDepth(), 1);

    m_home.writeSession("{}");
    AppHarness login(QSize(420, 800));
    QTRY_COMPARE(login.currentScreenType(), QStringLiteral("LoginScreen"));
    QVERIFY(activate(login.window()));
    QQuickItem *form = login.currentScreen();
    QTRY_COMPARE(focused(login), keyTarget(login.findVisible(QStringLiteral("emailField"), form)));
    // Tab after Escape is the control: the keyboard moves on from where it was, in the same form.
    QTest::keyClick(login.window(), Qt::Key_Escape);
    QTest::keyClick(login.window(), Qt::Key_Tab);
    QCOMPARE(focused(login), keyTarget(login.findVisible(QStringLiteral("passwordField"), form)));
    QCOMPARE(login.currentScreen(), form);
    QCOMPARE(login.stackDepth(), 1);
}

void TestKeyboard::dialogAnswersEnterAndEscape_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<bool>("accepts");
    QTest::newRow("Return") << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << false;
}

// The phone layout's "Crea server" dialog: the field has the keyboard as it opens; Enter sends
// what was typed (the service makes the server), Escape closes it with nothing sent. Tab stays
// inside the dialog while it is open.
void TestKeyboard::dialogAnswersEnterAndEscape()
{
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(bool, accepts);
    const QString name = QStringLiteral("Circolo %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    const auto serversNamed = [&] {
        const Settled servers = readAs(m_anna, QStringLiteral("servers"));
        if (!servers.answer)
            return -1;
        int count = 0;
        for (const QCborValue server : servers.answer->value(QStringLiteral("servers")).toArray())
            count += server.toMap().value(QStringLiteral("name")).toString() == name ? 1 : 0;
        return count;
    };
    QCOMPARE(serversNamed(), 0);

    auto app = signedIn(QSize(420, 800));
    QVERIFY(app);
    QTest::keyClick(app->window(), Qt::Key_3, Qt::ControlModifier);
    QQuickItem *create = nullptr;
    QTRY_VERIFY((create = app->findVisible(QStringLiteral("createButton"))));
    app->click(create);
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = app->findVisible(QStringLiteral("serverNameField"))) && field->hasActiveFocus());
    QQuickItem *dialog = field->parentItem();
    while (dialog && typeOf(dialog) != QLatin1String("QQuickPopupItem"))
        dialog = dialog->parentItem();
    QVERIFY(dialog);

    // Tab and Shift+Tab go round the dialog's own controls.
    for (int presses = 0; presses < 4; ++presses) {
        QTest::keyClick(app->window(), Qt::Key_Tab);
        QVERIFY2(isInside(focused(*app), dialog), qPrintable(typeOf(focused(*app))));
    }
    QTest::keyClick(app->window(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(isInside(focused(*app), dialog));
    field->forceActiveFocus();

    for (const QChar c : name)
        QTest::keyClick(app->window(), c.toLatin1());
    QCOMPARE(textOf(field), name);
    QTest::keyClick(app->window(), Qt::Key(key), keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_VERIFY(!app->findVisible(QStringLiteral("serverNameField")));
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(serversNamed(), accepts ? 1 : 0);
}

// The new-message dialog is the one whose Enter in the field does nothing: it stays open and
// nothing is sent.
void TestKeyboard::newMessageDialogKeepsEnter()
{
    auto app = signedIn(QSize(420, 800));
    QVERIFY(app);
    QQuickItem *fab = nullptr;
    QTRY_VERIFY((fab = app->findVisible(QStringLiteral("newMessageButton"))));
    app->click(fab);
    QQuickItem *field = nullptr;
    QTRY_VERIFY((field = app->findVisible(QStringLiteral("dmUsernameField"))) && field->hasActiveFocus());
    for (const char c : QByteArray("bruno"))
        QTest::keyClick(app->window(), c);
    QTest::keyClick(app->window(), Qt::Key_Return);
    QVERIFY(waitForRequestsToEnd());
    QVERIFY(app->findVisible(QStringLiteral("dmUsernameField")));
    QCOMPARE(app->currentScreenType(), QStringLiteral("HomeScreen"));
    QTest::keyClick(app->window(), Qt::Key_Escape);
    QTRY_VERIFY(!app->findVisible(QStringLiteral("dmUsernameField")));
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(app->currentScreenType(), QStringLiteral("HomeScreen"));
}

// The drop-down from the keyboard alone: Tab reaches it with the ring, Space opens its menu,
// the arrows move a ring over the items, Escape closes the menu with nothing chosen, Enter
// chooses.
void TestKeyboard::enterPressesEveryKindOfControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    for (const char *control : {"filledButton", "iconButton", "fab", "tile", "tab", "destination", "chip"}) {
        QTest::addRow("%s, Return", control) << QString::fromLatin1(control) << int(Qt::Key_Return) << 1;
        QTest::addRow("%s, keypad Enter", control) << QString::fromLatin1(control) << int(Qt::Key_Enter) << 1;
    }
    QTest::newRow("tile that opens nothing") << "plainTile" << int(Qt::Key_Return) << 0;
}

// Enter and Return press the control that has the keyboard, as Space does, whatever template
// it is built on (button, list tile, tab, chip); a tile that opens nothing is not pressed.
void TestKeyboard::enterPressesEveryKindOfControl()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, presses);

    QmlScene scene(R"qml(Column {
        id: root
        width: 420; height: 700
        property int presses: 0
        FilledButton { objectName: "filledButton"; text: "Crea"; onClicked: root.presses++ }
        IconButton { objectName: "iconButton"; iconName: "refresh"; toolTip: "Aggiorna"; onClicked: root.presses++ }
        Fab { objectName: "fab"; iconName: "edit"; toolTip: "Nuovo"; onClicked: root.presses++ }
        ListTile { objectName: "tile"; width: 420; title: "@bruno"; onClicked: root.presses++ }
        ListTile { objectName: "plainTile"; width: 420; title: "@carla"; interactive: false; onClicked: root.presses++ }
        PrimaryTab { objectName: "tab"; text: "Membri"; onClicked: root.presses++ }
        NavDestination { objectName: "destination"; label: "Server"; iconName: "dns"; onClicked: root.presses++ }
        ChoiceChip { objectName: "chip"; text: "Amici"; onClicked: root.presses++ }
    })qml", {420, 700});
    QVERIFY(scene.ready());
    QVERIFY(activate(&scene.window()));
    QQuickItem *item = scene.find(control);
    QVERIFY(item);
    item->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(item->hasActiveFocus());
    QTest::keyClick(&scene.window(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(scene.root()->property("presses").toInt(), presses);
}

void TestKeyboard::dropDownFromTheKeyboard()
{
    QmlScene scene(R"qml(Column {
        width: 400; height: 400
        property int choices: 0
        TextButton { objectName: "before"; text: "Prima" }
        DropDownMenu {
            objectName: "dropDown"
            width: 280
            label: "Ruolo"
            textRole: "name"
            valueRole: "value"
            model: ListModel {
                ListElement { name: "Admin"; value: 2 }
                ListElement { name: "Cuochi"; value: 3 }
            }
            onActivated: choices++
        }
    })qml", {400, 400});
    QVERIFY(scene.ready());
    QVERIFY(activate(&scene.window()));
    QQuickItem *dropDown = scene.find(QStringLiteral("dropDown"));
    scene.find(QStringLiteral("before"))->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&scene.window(), Qt::Key_Tab);
    QCOMPARE(scene.window().activeFocusItem(), dropDown);
    QVERIFY(ringShows(dropDown));

    QObject *menu = dropDown->property("popup").value<QObject *>();
    QTest::keyClick(&scene.window(), Qt::Key_Space);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(&scene.window(), Qt::Key_Down);
    QQuickItem *second = nullptr;
    QTRY_VERIFY((second = QmlScene::find(scene.window().contentItem(), QStringLiteral("dropDownItem1"))));
    QQuickItem *first = QmlScene::find(scene.window().contentItem(), QStringLiteral("dropDownItem0"));
    QTRY_VERIFY(ringShows(first) != ringShows(second));
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(dropDown->property("currentIndex").toInt(), -1);
    QCOMPARE(scene.root()->property("choices").toInt(), 0);

    QTest::keyClick(&scene.window(), Qt::Key_Space);
    QTRY_VERIFY(menu->property("opened").toBool());
    QTest::keyClick(&scene.window(), Qt::Key_Down);
    QTest::keyClick(&scene.window(), Qt::Key_Down);
    QTRY_VERIFY(ringShows(QmlScene::find(scene.window().contentItem(), QStringLiteral("dropDownItem1"))));
    QTest::keyClick(&scene.window(), Qt::Key_Return);
    QTRY_VERIFY(!menu->property("visible").toBool());
    QCOMPARE(dropDown->property("currentValue").toInt(), 3);
    QCOMPARE(scene.root()->property("choices").toInt(), 1);
}

// A sheet keeps Tab among its own controls while it is open, and Escape closes it with no
// answer.
void TestKeyboard::sheetKeepsTabAndClosesOnEscape()
{
    QmlScene scene(R"qml(Item {
        width: 400; height: 500
        property int presses: 0
        TextButton { objectName: "outside"; text: "Fuori"; onClicked: presses++ }
        BottomSheet {
            objectName: "sheet"
            title: "Membro"
            TextButton { objectName: "first"; text: "Assegna"; onClicked: presses++ }
            TextButton { objectName: "second"; text: "Espelli"; onClicked: presses++ }
        }
    })qml", {400, 500});
    QVERIFY(scene.ready());
    QVERIFY(activate(&scene.window()));
    QObject *sheet = scene.root()->findChild<QObject *>(QStringLiteral("sheet"));
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem *first = QmlScene::find(scene.window().contentItem(), QStringLiteral("first"));
    QQuickItem *second = QmlScene::find(scene.window().contentItem(), QStringLiteral("second"));
    QList<QQuickItem *> reached;
    for (int presses = 0; presses < 5; ++presses) {
        QTest::keyClick(&scene.window(), Qt::Key_Tab);
        reached.append(scene.window().activeFocusItem());
    }
    QVERIFY(reached.contains(first) && reached.contains(second));
    QVERIFY(!reached.contains(scene.find(QStringLiteral("outside"))));
    QTest::keyClick(&scene.window(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->property("visible").toBool());
    QCOMPARE(scene.root()->property("presses").toInt(), 0);
}

void TestKeyboard::focusRingOnlyFromTheKeyboard_data()
{
    QTest::addColumn<QByteArray>("control");
    QTest::newRow("filled button") << QByteArray(R"(FilledButton { objectName: "c"; text: "Accedi" })");
    QTest::newRow("icon button") << QByteArray(R"(IconButton { objectName: "c"; iconName: "refresh"; toolTip: "Aggiorna" })");
    QTest::newRow("floating button") << QByteArray(R"(Fab { objectName: "c"; iconName: "add"; toolTip: "Crea server" })");
    QTest::newRow("text field") << QByteArray(R"(FloatingTextField { objectName: "c"; label: "Email" })");
    QTest::newRow("list tile") << QByteArray(R"(ListTile { objectName: "c"; title: "@giulia"; subtitle: "Ciao" })");
    QTest::newRow("chip") << QByteArray(R"(ChoiceChip { objectName: "c"; text: "Amici" })");
    QTest::newRow("tab") << QByteArray(R"(PrimaryTab { objectName: "c"; text: "Tutti"; width: 120 })");
    QTest::newRow("navigation destination") << QByteArray(R"(NavDestination { objectName: "c"; label: "Amici"; iconName: "people"; width: 80; height: 80 })");
    QTest::newRow("drop-down") << QByteArray(R"(DropDownMenu { objectName: "c"; label: "Ruolo"; model: ["Admin"] })");
}

// Every control that takes the keyboard shows the focus ring when Tab brings the keyboard to
// it, and not when a click does.
void TestKeyboard::focusRingOnlyFromTheKeyboard()
{
    QFETCH(QByteArray, control);
    QmlScene scene("Column {\n width: 400; height: 400; spacing: 16\n"
                   "TextButton { objectName: \"before\"; text: \"Prima\" }\n"
                   + control + "\n}", {400, 400});
    QVERIFY(scene.ready());
    QVERIFY(activate(&scene.window()));
    QQuickItem *item = scene.find(QStringLiteral("c"));
    QVERIFY(item);
    QVERIFY(ringOf(item));

    scene.click(item);
    QTRY_VERIFY(item->hasActiveFocus());
    QVERIFY(!ringShows(item));
    if (QObject *menu = item->property("popup").value<QObject *>())
        QMetaObject::invokeMethod(menu, "close");

    scene.find(QStringLiteral("before"))->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(!ringShows(item));
    QTest::keyClick(&scene.window(), Qt::Key_Tab);
    QCOMPARE(scene.window().activeFocusItem(), keyTarget(item));
    QTRY_VERIFY(ringShows(item));
}

// When the session cannot be read, the keyboard is on "Riprova": Enter reads it again.
void TestKeyboard::gateRetriesFromTheKeyboard()
{
    m_home.writeSession(R"({"token":5})");
    AppHarness app(QSize(420, 800));
    QQuickItem *retry = nullptr;
    QTRY_VERIFY((retry = app.findVisible(QStringLiteral("retryButton"))));
    QVERIFY(activate(app.window()));
    QTRY_COMPARE(focused(app), retry);
    m_home.writeSession("{}");
    QTest::keyClick(app.window(), Qt::Key_Return);
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
}

void TestKeyboard::tabWalksTheForms_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QStringList>("order"); // from the field that has the keyboard at first
    QTest::newRow("sign-in") << false << QStringList{"emailField", "passwordField", "loginButton", "registerLink"};
    QTest::newRow("registration") << true << QStringList{"usernameField", "emailField", "passwordField", "registerButton"};
}

// The form starts in its first field; Tab walks down the fields and then the buttons, each
// with the focus ring while the keyboard is on it (and only then); Shift+Tab walks back; Enter
// on a button presses it.
void TestKeyboard::tabWalksTheForms()
{
    QFETCH(bool, registration);
    QFETCH(QStringList, order);
    m_home.writeSession("{}");
    AppHarness app(QSize(420, 800));
    QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
    QVERIFY(activate(app.window()));
    if (registration) {
        app.click(app.findVisible(QStringLiteral("registerLink")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    }
    QQuickItem *screen = app.currentScreen();
    QList<QQuickItem *> controls;
    for (const QString &name : order) {
        controls.append(app.findVisible(name, screen));
        QVERIFY2(controls.constLast(), qPrintable(name));
    }
    QTRY_COMPARE(focused(app), keyTarget(controls.at(0)));
    // Put there by the screen, not by the keyboard: no ring yet.
    QVERIFY(!ringShows(controls.at(0)));

    for (int i = 1; i < controls.size(); ++i) {
        QTest::keyClick(app.window(), Qt::Key_Tab);
        QVERIFY2(focused(app) == keyTarget(controls.at(i)), qPrintable(QStringLiteral("expected %1, got %2").arg(order.at(i), focused(app) ? focused(app)->objectName() : QStringLiteral("nothing"))));
        QVERIFY2(ringShows(controls.at(i)), qPrintable(order.at(i)));
        QVERIFY(!ringShows(controls.at(i - 1)));
    }
    for (int i = controls.size() - 2; i >= 0; --i) {
        QTest::keyClick(app.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(app), keyTarget(controls.at(i)));
        QVERIFY(ringShows(controls.at(i)));
    }
    // A click puts the keyboard in a field without the ring.
    app.click(controls.at(1));
    QTRY_COMPARE(focused(app), keyTarget(controls.at(1)));
    QVERIFY(!ringShows(controls.at(1)));

    if (!registration) {
        // Enter on the focused link opens the registration form.
        controls.constLast()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("RegisterScreen"));
    } else {
        // Enter on the focused button sends the form, which checks the user name first.
        controls.constLast()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(app.window(), Qt::Key_Return);
        QTRY_COMPARE(textOf(app.findVisible(QStringLiteral("errorBox"))), QStringLiteral("Username 3-20 caratteri [a-z0-9_]."));
    }
}

void TestKeyboard::refreshKeysReloadFriends_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("control");
    QTest::newRow("F5, phone layout") << QSize(420, 800) << false;
    QTest::newRow("Ctrl+F5, desktop layout") << QSize(1100, 720) << true;
}

// A friend request that arrives after the list was loaded shows once F5 (or Ctrl+F5) reloads,
// and not before.
void TestKeyboard::refreshKeysReloadFriends()
{
    QFETCH(QSize, size);
    QFETCH(bool, control);
    const auto withdrawCarlas = [this] {
        const Settled sent = readAs(m_carla, QStringLiteral("friends/requests"));
        for (const QCborValue request : sent.answer ? sent.answer->value(QStringLiteral("outgoing")).toArray() : QCborArray())
            sendAs(m_carla, QStringLiteral("friends/cancel"), requestBody({{"request_id", request.toMap().value(QStringLiteral("id"))}}));
    };
    withdrawCarlas();
    const auto withdrawAfter = qScopeGuard(withdrawCarlas);
    auto app = signedIn(size);
    QVERIFY(app);
    QTest::keyClick(app->window(), Qt::Key_2, Qt::ControlModifier);
    // The tab bar makes its tabs anew when a label changes: look the tab up each time.
    const auto requestsTab = [&] { return textOf(app->findVisible(QStringLiteral("tab2"))); };
    QTRY_VERIFY(app->findVisible(QStringLiteral("friendRow0")));
    QCOMPARE(requestsTab(), QStringLiteral("Richieste (0)"));
    QVERIFY(waitForRequestsToEnd());

    QVERIFY(sendAs(m_carla, QStringLiteral("friends/requests"), requestBody({{"username", "anna"}})).answer);
    // Whatever the list might have asked for meanwhile has been answered and shown by now.
    QVERIFY(waitForRequestsToEnd());
    QCOMPARE(requestsTab(), QStringLiteral("Richieste (0)"));
    QTest::keyClick(app->window(), Qt::Key_F5, control ? Qt::ControlModifier : Qt::NoModifier);
    QTRY_COMPARE(requestsTab(), QStringLiteral("Richieste (1)"));
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
