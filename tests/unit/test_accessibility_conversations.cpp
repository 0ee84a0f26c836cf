// What a screen reader is told about the conversation views, read through the accessible tree
// of the window against the local service: every control of every screen of conversations,
// threads and servers named with a specific role, in the phone layout's screens and the
// desktop workspaces; the icon-only buttons by their names; and list rows (threads, messages,
// channels, members) read as one item each.

#include <QCborArray>
#include <QCborMap>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

#include "accessible_tree.h"
#include "app_harness.h"
#include "feed/message_feed.h"
#include "local_service.h"
#include "screen_harness.h"
#include "screens/servers/server_screen_state.h"
#include "service_calls.h"

// Runs a local service seeded once with two people, a conversation and two servers, and checks
// what the accessible tree of each screen reports. initTestCase fills the ids and the session that
// show() relies on, so it has to succeed before any test builds a screen. Each test then takes a
// fresh harness from show(), flattens its window into a list of nodes and compares names, roles
// and states in that list. The service and its data are shared by all tests, so a test that added
// messages or servers would change what later ones find.
Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

} // namespace

class TestAccessibilityConversations : public QObject
{
    Q_OBJECT

private:
    // Declared before the session home, so it is destroyed after it when the test object goes
    // away.
    LocalService m_service;
    // Holds the session file written at the end of initTestCase, which is how the screens come to
    // run as anna.
    TemporarySessionHome m_home;
    // Anna's token as returned by registration, not her name. It authorises the direct service
    // calls and goes into the session file.
    QByteArray m_anna;
    // These three ids stay 0 until initTestCase reads them from the service's answers. show()
    // hands them to the screens as properties.
    qint64 m_withMario = 0;
    qint64 m_server = 0;
    qint64 m_generale = 0;

    // Waits up to 20 seconds for a view's messages. A null view, or a view without a feed yet,
    // gives false at once instead of waiting, so callers can pass an unchecked result or poll this
    // function.
    static bool openedFeed(QQuickItem *view)
    {
        auto *feed = view ? view->findChild<MessageFeed *>() : nullptr;
        // Both halves are needed: a feed that has not begun to load is also "not loading", and the
        // row count tells it from one that has finished. An empty conversation would therefore
        // time out here, which is why every view opened by these tests has a seeded message.
        return feed && QTest::qWaitFor([feed] { return !feed->loading() && feed->messages()->rowCount() > 0; }, 20000);
    }

    // One screen of this area in the state named, its data loaded and laid out.
    std::unique_ptr<ScreenHarness> show(const QString &which)
    {
        // Stays null until a branch below creates it. A name that no branch matches, or a wait
        // that runs out, makes the function return null, and callers verify the result before
        // using it.
        std::unique_ptr<ScreenHarness> harness;
        // The harness is captured by reference, so this can be written before the harness exists,
        // but it may be called only after a branch has created one.
        const auto waitFor = [&](const char *objectName) {
            return QTest::qWaitFor([&] { return harness->findVisible(QString::fromLatin1(objectName)) != nullptr; }, 20000);
        };
        // Matched by prefix because the states of one screen share their setup. "threads list, new
        // group dialog" loads the list here first and is then told apart by its full name.
        if (which.startsWith(QStringLiteral("threads list"))) {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("ThreadsScreen"));
            if (!waitFor("threadRow0"))
                return nullptr;
            if (which == QStringLiteral("threads list, new group dialog")) {
                harness->click(harness->findVisible(QStringLiteral("newGroupButton")));
                // The dialog counts as open once its members field is visible, so the tree is not
                // read while it is still missing.
                if (!waitFor("groupMembersField"))
                    return nullptr;
            }
        } else if (which == QStringLiteral("server list")) {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("ServersScreen"));
            if (!waitFor("serverRow0"))
                return nullptr;
        } else if (which == QStringLiteral("phone chat") || which == QStringLiteral("channel screen")) {
            // These two screens need properties such as the thread id, so they are opened on top
            // of a bare Item instead of being the root themselves.
            harness = std::make_unique<ScreenHarness>(QStringLiteral("Item"));
            QQuickItem *view = which == QStringLiteral("phone chat")
                ? harness->openOnTop(QStringLiteral("ChatScreen"), {{QStringLiteral("threadId"), m_withMario}, {QStringLiteral("title"), QStringLiteral("@mario")}})
                : harness->openOnTop(QStringLiteral("ServerChannelScreen"), {{QStringLiteral("channelId"), m_generale}, {QStringLiteral("name"), QStringLiteral("generale")}});
            // No separate null check is needed for the view, as openedFeed() answers false for
            // null.
            if (!openedFeed(view))
                return nullptr;
        } else if (which.startsWith(QStringLiteral("server screen"))) {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("Item"));
            QQuickItem *screen = harness->openOnTop(QStringLiteral("ServerScreen"), {{QStringLiteral("serverId"), m_server}, {QStringLiteral("name"), QStringLiteral("Alfa")}});
            if (!screen || !waitFor("channelRow"))
                return nullptr;
            // The invite code is reached from the channels tab. "channels" needs no further step,
            // and the two remaining states, "members" and "member sheet", both go through the
            // second tab.
            if (which == QStringLiteral("server screen, invite code")) {
                harness->click(harness->findVisible(QStringLiteral("inviteButton")));
                if (!waitFor("inviteCode"))
                    return nullptr;
            } else if (which != QStringLiteral("server screen, channels")) {
                // Lets the new screen be laid out before the click, which depends on where the tab
                // is.
                if (!waitForFrames(harness->window()))
                    return nullptr;
                harness->click(harness->findVisible(QStringLiteral("tab1")));
                QQuickItem *pager = harness->findVisible(QStringLiteral("pager"));
                // The second page begins one page width along, so in a pager 400 wide the move is
                // over when contentX is 400. The exact comparison holds back the next step while
                // the page is still sliding.
                if (!QTest::qWaitFor([&] { return pager->property("contentX").toReal() == pager->width(); }))
                    return nullptr;
            }
            // Continues from the members tab opened just above, since the row to click is on that
            // page.
            if (which == QStringLiteral("server screen, member sheet")) {
                harness->click(harness->findVisible(QStringLiteral("memberRow0")));
                // The sheet is looked up again on every poll because it may not exist until the
                // click is handled. Its "opened" property is awaited, not merely its presence.
                if (!QTest::qWaitFor([&] {
                        QObject *sheet = screen->findChild<QObject *>(QStringLiteral("memberSheet"));
                        return sheet && sheet->property("opened").toBool();
                    }))
                    return nullptr;
            }
        } else if (which.startsWith(QStringLiteral("DM desktop"))) {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("DmDesktop"), 1100, 700);
            if (!waitFor("threadRow") || !waitForFrames(harness->window()))
                return nullptr;
            // The conversation is picked by its label, so the order of the list does not matter.
            for (QQuickItem *row : harness->findAllVisible(QStringLiteral("threadRow"))) {
                if (row->property("label").toString() == QStringLiteral("@mario"))
                    harness->click(row);
            }
            // Two waits are nested here: the outer one repeats while the pane or its feed is
            // missing, because openedFeed() then returns at once. When the feed is there, the
            // inner wait gives it time to load.
            if (!QTest::qWaitFor([&] { return openedFeed(harness->findVisible(QStringLiteral("chatPane"))); }))
                return nullptr;
            // Nothing waits for the tray itself. The frames awaited at the end of the function
            // give it time to appear.
            if (which == QStringLiteral("DM desktop, emoji tray"))
                harness->click(harness->findVisible(QStringLiteral("emojiButton")));
        } else if (which == QStringLiteral("server desktop")) {
            // No server or channel is clicked: the workspace has to open a channel and fill the
            // chat pane on its own for this wait to succeed.
            harness = std::make_unique<ScreenHarness>(QStringLiteral("ServerDesktop"), 1200, 720);
            if (!waitFor("memberRow") || !QTest::qWaitFor([&] { return openedFeed(harness->findVisible(QStringLiteral("chatPane"))); }))
                return nullptr;
        }
        // Common last step for every state, so that the tree is read from a window that has been
        // laid out after the last click.
        if (harness && !waitForFrames(harness->window()))
            return nullptr;
        return harness;
    }

    static QStringList screens()
    {
        // The rows of everyControlIsNamed. Each text must match what show() compares with, letter
        // by letter, so a new state needs a branch there as well as an entry here.
        return {QStringLiteral("threads list"),
                QStringLiteral("threads list, new group dialog"),
                QStringLiteral("phone chat"),
                QStringLiteral("channel screen"),
                QStringLiteral("server list"),
                QStringLiteral("server screen, channels"),
                QStringLiteral("server screen, members"),
                QStringLiteral("server screen, member sheet"),
                QStringLiteral("server screen, invite code"),
                QStringLiteral("DM desktop"),
                QStringLiteral("DM desktop, emoji tray"),
                QStringLiteral("server desktop")};
    }

    // The created_at of the thread's message with this body, as the service sent it.
    QString createdAtOf(const QString &text) const
    {
        // A failed read falls back to an empty map, so the loop has nothing to go through and the
        // result is an empty string.
        const Settled page = readAs(m_anna, QStringLiteral("dm/threads/%1/messages").arg(m_withMario));
        for (const QCborValue &message : page.answer.value_or(QCborMap()).value(QStringLiteral("messages")).toArray()) {
            // The first match wins, which is enough because the four seeded messages have
            // different bodies.
            if (message.toMap().value(QStringLiteral("body")).toString() == text)
                return message.toMap().value(QStringLiteral("created_at")).toString();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        const QByteArray mario = registerUser(QStringLiteral("mario"));
        QVERIFY(!m_anna.isEmpty() && !mario.isEmpty());

        // The thread has to exist before the messages, as its id is part of the address they are
        // sent to.
        const Settled opened = sendAs(m_anna, QStringLiteral("dm/open"), requestBody({{QStringLiteral("username"), QStringLiteral("mario")}}));
        QVERIFY2(opened.answer, qPrintable(opened.failure));
        m_withMario = opened.answer->value(QStringLiteral("thread_id")).toInteger();
        // Mario's link first; two of anna's, so the pane has a continuation row, then mario's
        // answer.
        for (const auto &[author, text] : {std::pair{mario, QStringLiteral("Il menu: https://example.org/menu")},
                                           std::pair{m_anna, QStringLiteral("Ciao")}, std::pair{m_anna, QStringLiteral("Pizza stasera?")},
                                           std::pair{mario, QStringLiteral("Volentieri 🍕")}}) {
            // Sent one after the other because the order decides what is read later: "Volentieri
            // 🍕" is last, so it is the text expected in the conversation's row in the thread
            // lists.
            const Settled sent = sendAs(author, QStringLiteral("dm/threads/%1/messages").arg(m_withMario), requestBody({{QStringLiteral("body"), text}}));
            QVERIFY2(sent.answer, qPrintable(sent.failure));
        }

        const Settled created = sendAs(m_anna, QStringLiteral("servers"), requestBody({{QStringLiteral("name"), QStringLiteral("Alfa")}}));
        QVERIFY2(created.answer, qPrintable(created.failure));
        m_server = created.answer->value(QStringLiteral("server_id")).toInteger();
        const Settled detail = readAs(m_anna, QStringLiteral("servers/%1").arg(m_server));
        // The first channel of the new server is taken as "generale". If the detail is missing or
        // has no channels, the chain ends in 0 instead of failing midway, and the check below
        // catches it.
        m_generale = detail.answer.value_or(QCborMap()).value(QStringLiteral("channels")).toArray().at(0).toMap().value(QStringLiteral("id")).toInteger();
        QVERIFY(m_generale);
        // A second server, so that one chip is selected and one is not.
        QVERIFY(sendAs(m_anna, QStringLiteral("servers"), requestBody({{QStringLiteral("name"), QStringLiteral("Beta")}})).answer);
        // Without this message the channel's feed would stay empty and openedFeed() would time out
        // on both channel views.
        const Settled posted = sendAs(m_anna, QStringLiteral("channels/%1/messages").arg(m_generale), requestBody({{QStringLiteral("body"), QStringLiteral("Benvenuti")}}));
        QVERIFY2(posted.answer, qPrintable(posted.failure));
        // Signed in as anna, the screens read her own messages as "Tu" and mario's as "@mario",
        // which the expected names below depend on.
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");
    }

    // Runs after every data row. Requests left by the harness just destroyed must end before the
    // next row builds its screen.
    void cleanup() { QVERIFY(waitForRequestsToEnd()); }

    // Every control a screen reader meets has a name and says what it is.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<QString>("screen");
        for (const QString &screen : screens())
            QTest::newRow(qPrintable(screen)) << screen;
    }

    void everyControlIsNamed()
    {
        QFETCH(QString, screen);
        auto harness = show(screen);
        QVERIFY(harness);
        const QList<AccessibleNode> nodes = accessibleTree(harness->window());
        const QStringList problems = accessibilityProblems(nodes);
        // All problems are listed together with the whole tree, so one failed row shows every
        // control to correct on that screen.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + dumpAccessibleTree(nodes)));
    }

    // The buttons that show only an icon (or an emoji) are read by what they do.
    void iconButtonsAreNamed_data()
    {
        // "button" is the object name looked up in the window, and "name" is the exact text to be
        // read, in the language of the interface.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("threads: refresh") << "threads list" << "refreshButton" << "Aggiorna";
        QTest::newRow("threads: new group") << "threads list" << "newGroupButton" << "Nuovo gruppo";
        QTest::newRow("threads: new message") << "threads list" << "newMessageButton" << "Nuovo messaggio";
        QTest::newRow("chat: leave") << "phone chat" << "leaveButton" << "Abbandona";
        QTest::newRow("chat: send") << "phone chat" << "sendButton" << "Invia";
        QTest::newRow("chat: delete") << "phone chat" << "deleteButton" << "Elimina messaggio";
        QTest::newRow("channel: send") << "channel screen" << "sendButton" << "Invia";
        QTest::newRow("servers: refresh") << "server list" << "refreshButton" << "Aggiorna";
        QTest::newRow("servers: join") << "server list" << "joinButton" << "Entra con invito";
        QTest::newRow("servers: create") << "server list" << "createButton" << "Crea server";
        QTest::newRow("server: invite") << "server screen, channels" << "inviteButton" << "Invita";
        QTest::newRow("server: leave") << "server screen, channels" << "leaveButton" << "Esci";
        QTest::newRow("DM desktop: refresh") << "DM desktop" << "refreshButton" << "Aggiorna";
        QTest::newRow("DM desktop: new") << "DM desktop" << "newDmButton" << "Nuovo";
        QTest::newRow("pane: emoji") << "DM desktop" << "emojiButton" << "Emoji";
        QTest::newRow("pane: send") << "DM desktop" << "sendButton" << "Invia";
        QTest::newRow("pane: delete") << "DM desktop" << "deleteMessage" << "Elimina messaggio";
        // The name of a tray cell is the emoji itself, not a description of it.
        QTest::newRow("pane: an emoji of the tray") << "DM desktop, emoji tray" << "emojiCell" << "😀";
        QTest::newRow("server desktop: create") << "server desktop" << "createServerButton" << "Crea server";
    }

    void iconButtonsAreNamed()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, name);
        auto harness = show(screen);
        QVERIFY(harness);
        QQuickItem *item = harness->findVisible(button);
        QVERIFY(item);
        const QList<AccessibleNode> nodes = accessibleTree(harness->window());
        const QList<AccessibleNode> read = nodesFor(nodes, item);
        // Exactly one node must belong to the button: none means a screen reader passes it by, two
        // mean it is read twice.
        QVERIFY2(read.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
        QCOMPARE(read.constFirst().name, name);
        QCOMPARE(read.constFirst().role, QAccessible::Button);
        // A right name and role are not enough, because the button must also offer a press to the
        // screen reader.
        QVERIFY(read.constFirst().pressable());
    }

    // A row is one item for the screen reader: its whole text in one name, and none of its
    // parts read again on their own below it.
    void rowsReadAsOneItem_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name"); // %1: the time of the message
        // The body used to look up the message's time. It is empty for rows whose name has no time
        // in it.
        QTest::addColumn<QString>("message");
        QTest::newRow("thread, phone") << "threads list" << "threadRow0" << u"@mario, Volentieri 🍕"_qs << "";
        QTest::newRow("thread, desktop") << "DM desktop" << "threadRow" << u"@mario, Volentieri 🍕"_qs << "";
        QTest::newRow("message, phone") << "phone chat" << "messageRow" << u"@mario, %1, Volentieri 🍕"_qs << u"Volentieri 🍕"_qs;
        QTest::newRow("own message, phone") << "phone chat" << "messageRow" << u"Tu, %1, Ciao"_qs << u"Ciao"_qs;
        QTest::newRow("message, pane") << "DM desktop" << "headerRow" << u"@mario, %1, Volentieri 🍕"_qs << u"Volentieri 🍕"_qs;
        // A continuation row follows another message by the same author, yet its name must still
        // give author and time, because it is read on its own.
        QTest::newRow("continued message, pane") << "DM desktop" << "continuationRow" << u"Tu, %1, Pizza stasera?"_qs << u"Pizza stasera?"_qs;
        QTest::newRow("channel, desktop") << "server desktop" << "channelRow" << u"#generale"_qs << "";
        QTest::newRow("member, desktop") << "server desktop" << "memberRow" << u"@anna, Online"_qs << "";
        QTest::newRow("server, phone") << "server list" << "serverRow0" << u"Alfa"_qs << "";
        QTest::newRow("channel, phone") << "server screen, channels" << "channelRow" << u"#generale"_qs << "";
        // On the phone the role is part of the name, while the desktop row above ends with the
        // presence.
        QTest::newRow("member, phone") << "server screen, members" << "memberRow0" << u"@anna, Online, Admin"_qs << "";
    }

    void rowsReadAsOneItem()
    {
        QFETCH(QString, screen);
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // The time is set by the service when the message is sent, so it can be filled in only
        // now: with a created_at of T, "Tu, %1, Ciao" becomes "Tu, T, Ciao".
        if (!message.isEmpty()) {
            const QString time = createdAtOf(message);
            QVERIFY(!time.isEmpty());
            name = name.arg(time);
        }
        auto harness = show(screen);
        QVERIFY(harness);
        const QList<AccessibleNode> nodes = accessibleTree(harness->window());

        // The index is kept, not the node, because descendantsOf() needs the position in the list.
        int found = -1;
        for (QQuickItem *item : harness->findAllVisible(row)) {
            for (int i = 0; i < nodes.size(); ++i) {
                // Several rows share one object name, so the name picks the right one. The object
                // comparison makes sure the text belongs to the row itself and not to something
                // inside it.
                if (nodes.at(i).object == item && nodes.at(i).name == name)
                    found = i;
            }
        }
        QVERIFY2(found >= 0, qPrintable(name + QStringLiteral(" not read:\n") + dumpAccessibleTree(nodes)));
        const AccessibleNode &read = nodes.at(found);
        QCOMPARE(read.role, QAccessible::ListItem);
        for (const AccessibleNode &part : descendantsOf(nodes, found)) {
            // Only plain text is refused below the row. Controls inside it, such as a delete
            // button, may still have nodes of their own.
            QVERIFY2(part.role != QAccessible::StaticText, qPrintable(QStringLiteral("read again: ") + part.describe()));
        }
    }

    // A message with a link is read as before, as one item, and the link in it is reached as
    // a link named by its address.
    void linksAreReadAsLinks_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("phone") << "phone chat";
        QTest::newRow("pane") << "DM desktop";
    }

    void linksAreReadAsLinks()
    {
        QFETCH(QString, screen);
        const QString body = QStringLiteral("Il menu: https://example.org/menu");
        // Both values are given in one arg() call, which replaces them in a single pass, so a
        // percent sign in the time or the body could not be taken for a placeholder.
        const QString name = QStringLiteral("@mario, %1, %2").arg(createdAtOf(body), body);
        auto harness = show(screen);
        QVERIFY(harness);
        QQuickItem *list = harness->findVisible(QStringLiteral("messageList"));
        QVERIFY(list);
        // The message with the link is the oldest, and a list view creates rows only near the
        // visible part. The start of the content is originY, which need not be 0.
        list->setProperty("contentY", list->property("originY"));
        // The rows at the new position are created and laid out during these frames, so the tree
        // must be read after them.
        QVERIFY(waitForFrames(harness->window()));
        const QList<AccessibleNode> nodes = accessibleTree(harness->window());
        int found = -1;
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes.at(i).role == QAccessible::ListItem && nodes.at(i).name == name)
                found = i;
        }
        QVERIFY2(found >= 0, qPrintable(name + QStringLiteral(" not read:\n") + dumpAccessibleTree(nodes)));
        QStringList links;
        for (const AccessibleNode &part : descendantsOf(nodes, found)) {
            QVERIFY2(part.role != QAccessible::StaticText, qPrintable(QStringLiteral("read again: ") + part.describe()));
            if (part.role == QAccessible::Link)
                links.append(part.name);
        }
        // Comparing the whole list also fails when the link is missing, read twice or joined by
        // another.
        QCOMPARE(links, QStringList({QStringLiteral("https://example.org/menu")}));
    }

    // A server chip is read by the server's name, and the selected one says so.
    void serverChipSaysItIsSelected()
    {
        auto harness = show(QStringLiteral("server desktop"));
        QVERIFY(harness);
        // show() waits for the members and the messages but not for the chips, so they get their
        // own wait.
        QTRY_COMPARE(harness->findAllVisible(QStringLiteral("serverChip")).size(), 2);
        const QList<AccessibleNode> nodes = accessibleTree(harness->window());
        const QList<AccessibleNode> alfa = nodesNamed(nodes, QStringLiteral("Alfa"));
        const QList<AccessibleNode> beta = nodesNamed(nodes, QStringLiteral("Beta"));
        // One node for each name means that the server's name is not read a second time elsewhere
        // in the window.
        QVERIFY2(alfa.size() == 1 && beta.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
        QVERIFY(alfa.constFirst().pressable() && beta.constFirst().pressable());
        // The first server (joined first) is the one shown.
        QCOMPARE(alfa.constFirst().state.checked, true);
        QCOMPARE(beta.constFirst().state.checked, false);
    }
};

QTEST_MAIN(TestAccessibilityConversations)
#include "test_accessibility_conversations.moc"
