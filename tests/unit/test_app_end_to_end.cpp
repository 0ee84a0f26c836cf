// The whole app against the real service with its demo data, in both layouts: sign in, open
// the conversation with a friend or a server's channel, send a message and see it, then see
// the next message of someone else arrive by polling; on the phone layout also a server's
// members and joining a server by an invite code.

#include <QAbstractItemModel>
#include <QTest>

#include "app_harness.h"
#include "foundation/app_settings.h"
#include "local_service.h"
#include "feed/message_list_model.h"
#include "service_calls.h"

using namespace std::chrono_literals;

namespace {

// Walks the item tree depth first, parent before children, so the first hit is the outermost one
// on the earliest branch. A hidden item ends its branch at once; nothing is lost by that, since Qt
// Quick reports the children of a hidden item as not visible too. A null root gives an empty list.
QList<QQuickItem *> visibleNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(visibleNamed(child, name));
    return found;
}

// The visible item with this name whose text property is `text`.
QQuickItem *withText(QQuickItem *root, const QString &name, const QString &text)
{
    // With several equal texts the first in tree order wins. The comparison is exact, so stray
    // spaces or a longer text do not match.
    for (QQuickItem *item : visibleNamed(root, name)) {
        if (textOf(item) == text)
            return item;
    }
    return nullptr;
}

// The visible list tile whose objectName starts with `prefix` ("serverRow" matches serverRow3)
// and whose title is `title`.
QQuickItem *tileTitled(QQuickItem *root, const QString &prefix, const QString &title)
{
    if (!root || !root->isVisible())
        return nullptr;
    // Both conditions must hold on the same item. The prefix leaves the row number open, because a
    // tile's position in its list is not known beforehand.
    if (root->objectName().startsWith(prefix) && root->property("title").toString() == title)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = tileTitled(child, prefix, title))
            return found;
    }
    return nullptr;
}

// Gives null both for a null list and for a list whose model is not a MessageListModel, so callers
// can use it while the view is still being built.
const MessageListModel *messagesIn(QQuickItem *list)
{
    return list ? qobject_cast<const MessageListModel *>(list->property("model").value<QObject *>()) : nullptr;
}

// Reads the author from the last row, for example row 49 of 50. A list without a usable model or
// without rows gives an empty string, which lets the polling checks simply try again.
QString lastAuthor(QQuickItem *list)
{
    const MessageListModel *model = messagesIn(list);
    if (!model || model->count() == 0)
        return {};
    return model->data(model->index(model->count() - 1), MessageListModel::AuthorNameRole).toString();
}

} // namespace

// All tests share one running service, so messages sent by one test are still there for the next.
// Each test makes its own session home and window, and therefore signs in afresh.
class TestAppEndToEnd : public QObject
{
    Q_OBJECT

private:
    LocalService m_service{{QStringLiteral("--demo"), QStringLiteral("--demo-chat-interval"), QStringLiteral("1")}};

    // A failing QTRY or QVERIFY macro returns only from the function it stands in. Here that is
    // this helper, not the test, so each caller must check currentTestFailed() afterwards and stop
    // by itself.
    static void signIn(AppHarness &app)
    {
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        app.typeText(app.find(QStringLiteral("emailField")), QStringLiteral("demo@murvo.local"));
        app.typeText(app.find(QStringLiteral("passwordField")), QStringLiteral("murvo-demo"));
        app.click(app.find(QStringLiteral("loginButton")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
    }

    // Waits for the shown conversation's first page, sends `text` with surrounding spaces and
    // sees it in the list, trimmed, with the composer emptied.
    static void sendInShownConversation(AppHarness &app, QQuickItem *&list, const QString &text)
    {
        // The list is looked up again on each try and handed back through the reference, so the
        // caller can go on watching it. The tests sharing this helper need conversations that fill
        // a page of 50 messages.
        QTRY_VERIFY((list = app.findVisible(QStringLiteral("messageList"))) && messagesIn(list)
                    && messagesIn(list)->count() == 50);
        QQuickItem *field = app.findVisible(QStringLiteral("composerField"));
        QVERIFY(field);
        // The text gets two spaces in front and one behind. The exact match below then succeeds
        // only if the app trims it before showing it.
        app.typeText(field, QStringLiteral("  %1 ").arg(text));
        app.click(app.findVisible(QStringLiteral("sendButton")));
        QTRY_VERIFY(withText(app.window()->contentItem(), QStringLiteral("messageBody"), text));
        // Compared once, without retrying: the composer must already be empty when the message
        // shows up in the list.
        QCOMPARE(textOf(field), QString());
    }

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them. The poll interval is set
    // here, before the first app window exists, and is short enough for several polls within the
    // waits below.
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        AppSettings::instance().pollInterval = 500ms;
    }

    void talkToAFriend_data()
    {
        // The column name must be the same as the variable name given to QFETCH.
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone layout, from the friends list") << false;
        QTest::newRow("desktop workspace") << true;
    }

    void talkToAFriend()
    {
        QFETCH(bool, wide);
        // Declared before the app so that it is in place when the app starts and, as locals are
        // destroyed in reverse order, still there when the app shuts down.
        TemporarySessionHome home;
        AppHarness app(wide ? QSize(1280, 800) : QSize(420, 800));
        signIn(app);
        if (QTest::currentTestFailed())
            return;

        if (wide) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = withText(app.window()->contentItem(), QStringLiteral("threadLabel"), QStringLiteral("@giulia"))));
            app.click(row);
        } else {
            app.click(app.findVisible(QStringLiteral("navDestination1")));
            // The demo friends arrive in the service's order; find giulia's row.
            QQuickItem *giulia = nullptr;
            // Tries friendRow0 to friendRow9 on each attempt. The return type is spelled out
            // because a QQuickItem pointer and nullptr would not deduce to one type.
            QTRY_VERIFY((giulia = [&]() -> QQuickItem * {
                for (int i = 0; i < 10; ++i) {
                    for (QQuickItem *row : visibleNamed(app.window()->contentItem(), QStringLiteral("friendRow%1").arg(i))) {
                        if (row->property("title").toString().endsWith(QLatin1String("giulia")))
                            return row;
                    }
                }
                return nullptr;
            }()));
            QVERIFY(giulia);
            // Searching inside giulia's row keeps the click off another friend's button. value(0)
            // yields null instead of asserting when the row has no such button.
            app.click(visibleNamed(giulia, QStringLiteral("messageButton")).value(0));
            QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
            QCOMPARE(app.currentScreen()->property("title").toString(), QStringLiteral("@giulia"));
        }

        QQuickItem *list = nullptr;
        // The two layouts write into the same conversation, so each needs its own text; otherwise
        // the second run could find the message left by the first.
        const QString text = wide ? QStringLiteral("ciao dal desktop") : QStringLiteral("ciao dal telefono");
        sendInShownConversation(app, list, text);
        if (QTest::currentTestFailed())
            return;

        // giulia answers every second or two; polling brings her words in without a reload.
        QTRY_COMPARE_WITH_TIMEOUT(lastAuthor(list), QStringLiteral("giulia"), 10000);
        // The sent message must still be shown after polling has added giulia's.
        QVERIFY(withText(app.window()->contentItem(), QStringLiteral("messageBody"), text));
    }
    // The server workspace opens the first server and its first channel by itself.
    void talkInAChannelOnTheDesktop()
    {
        TemporarySessionHome home;
        AppHarness app(QSize(1280, 800));
        signIn(app);
        if (QTest::currentTestFailed())
            return;
        app.click(app.findVisible(QStringLiteral("navDestination2")));
        QTRY_VERIFY(app.findVisible(QStringLiteral("chatPane")));
        // Waiting for the title makes sure the channel has been chosen before anything is typed;
        // the server chip can then be checked for its selected state.
        QTRY_COMPARE(textOf(app.findVisible(QStringLiteral("paneTitle"))), QStringLiteral("#generale"));
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = withText(app.window()->contentItem(), QStringLiteral("serverChip"), QStringLiteral("Amici di Murvo"))));
        QVERIFY(chip->property("checked").toBool());

        QQuickItem *list = nullptr;
        sendInShownConversation(app, list, QStringLiteral("ciao dal canale"));
        if (QTest::currentTestFailed())
            return;
        // marco talks in #generale every second or two; polling brings his words in.
        QTRY_COMPARE_WITH_TIMEOUT(lastAuthor(list), QStringLiteral("marco"), 15000);
        QVERIFY(withText(app.window()->contentItem(), QStringLiteral("messageBody"), QStringLiteral("ciao dal canale")));
    }

    // Server list, server, channel, send; the members with their presence; joining a server
    // by a code that its owner made.
    void serversOnThePhone()
    {
        TemporarySessionHome home;
        AppHarness app(QSize(420, 800));
        signIn(app);
        if (QTest::currentTestFailed())
            return;
        app.click(app.findVisible(QStringLiteral("navDestination2")));
        QQuickItem *server = nullptr;
        QTRY_VERIFY((server = tileTitled(app.window()->contentItem(), QStringLiteral("serverRow"), QStringLiteral("Amici di Murvo"))));
        app.click(server);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ServerScreen"));
        // Looking only inside the current screen avoids picking the title of another one. The
        // title is retried here, while the channel's below is compared once and must be set when
        // its screen opens.
        QTRY_COMPARE(textOf(app.findVisible(QStringLiteral("appBarTitle"), app.currentScreen())), QStringLiteral("Amici di Murvo"));

        QQuickItem *channel = nullptr;
        // The row carries the bare channel name; the "#" appears only in the title of the opened
        // channel.
        QTRY_VERIFY((channel = tileTitled(app.currentScreen(), QStringLiteral("channelRow"), QStringLiteral("generale"))));
        app.click(channel);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ServerChannelScreen"));
        QCOMPARE(textOf(app.findVisible(QStringLiteral("appBarTitle"), app.currentScreen())), QStringLiteral("#generale"));
        QQuickItem *list = nullptr;
        sendInShownConversation(app, list, QStringLiteral("ciao dal canale col telefono"));
        if (QTest::currentTestFailed())
            return;

        app.click(app.findVisible(QStringLiteral("backButton"), app.currentScreen()));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ServerScreen"));
        app.click(app.findVisible(QStringLiteral("tab1"), app.currentScreen()));
        // marco is online while he talks; paolo never talks.
        QQuickItem *marco = nullptr;
        QTRY_VERIFY((marco = tileTitled(app.currentScreen(), QStringLiteral("memberRow"), QStringLiteral("@marco"))));
        QTRY_VERIFY(marco->property("subtitle").toString().startsWith(QLatin1String("Online")));
        // Looked up once, without waiting, because marco's row shows that the member list has
        // already arrived.
        QQuickItem *paolo = tileTitled(app.currentScreen(), QStringLiteral("memberRow"), QStringLiteral("@paolo"));
        QVERIFY(paolo);
        QVERIFY(paolo->property("subtitle").toString().startsWith(QLatin1String("Offline")));

        // The second user acts through direct service calls, not through the window, so the app
        // stays signed in as the demo user and has a server it has not joined yet.
        const QByteArray owner = registerUser(QStringLiteral("guida"));
        QVERIFY(!owner.isEmpty());
        const Settled made = sendAs(owner, QStringLiteral("servers"), {{QStringLiteral("name"), QStringLiteral("Gita in montagna")}});
        QVERIFY2(made.answer, qPrintable(made.failure));
        // The new server's id goes into the path, so id 7 would give "servers/7/invites". The
        // answer is dereferenced only after the check above has proved it is there.
        const Settled invite = actAs(owner, QStringLiteral("servers/%1/invites").arg(made.answer->value(QStringLiteral("server_id")).toInteger()));
        QVERIFY2(invite.answer, qPrintable(invite.failure));
        const QString code = invite.answer->value(QStringLiteral("code")).toString();
        QVERIFY(!code.isEmpty());

        app.click(app.findVisible(QStringLiteral("backButton"), app.currentScreen()));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        app.click(app.findVisible(QStringLiteral("joinButton")));
        QQuickItem *codeField = nullptr;
        QTRY_VERIFY((codeField = app.findVisible(QStringLiteral("inviteCodeField"))));
        app.typeText(codeField, code);
        app.click(app.findVisible(QStringLiteral("dialogConfirm")));
        // Confirming the code must lead straight into the joined server.
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ServerScreen"));
        QTRY_COMPARE(textOf(app.findVisible(QStringLiteral("appBarTitle"), app.currentScreen())), QStringLiteral("Gita in montagna"));
        app.click(app.findVisible(QStringLiteral("backButton"), app.currentScreen()));
        // Back on the home screen, the list must have picked up the new server without signing in
        // again.
        QTRY_VERIFY(tileTitled(app.window()->contentItem(), QStringLiteral("serverRow"), QStringLiteral("Gita in montagna")));
    }

};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after its
// definition.
QTEST_MAIN(TestAppEndToEnd)
#include "test_app_end_to_end.moc"
