// Find in a conversation, in every view against the local service: Ctrl+F opens the bar with
// the keyboard in its field, matches are found case- and accent-insensitively and marked in
// the bodies, Enter / F3 go towards older ones and Shift+Enter / Shift+F3 back, round at either
// end; past the oldest loaded message "Cerca nei messaggi precedenti" loads one older page and
// goes on there; Esc gives the keyboard back to the composer; bodies stay exactly as written;
// and a poll that brings a message while the bar is open still scrolls to the end.

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "app/app_fonts.h"
#include "app_harness.h"
#include "chat/conversation_find.h"
#include "chat_view.h"
#include "local_service.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

class TestConversationFind : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna;
    int m_people = 0;

    struct Conversation
    {
        qint64 id = 0;
        QByteArray other;
        QString route;
    };

    Conversation conversationWith(ChatLook look, const QStringList &messages)
    {
        Conversation c;
        c.other = registerUser(QStringLiteral("bruno%1").arg(++m_people));
        if (look == ChatLook::Channel) {
            const Settled server = sendAs(m_anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("S%1").arg(m_people)));
            const qint64 serverId = server.answer ? server.answer->value(QStringLiteral("server_id")).toInteger() : 0;
            const Settled invite = actAs(m_anna, QStringLiteral("servers/%1/invites").arg(serverId));
            sendAs(c.other, QStringLiteral("invites/join"),
                   requestBody(QStringLiteral("code"), invite.answer ? invite.answer->value(QStringLiteral("code")).toString() : QString()));
            const QCborArray channels = arrayOf(readAs(m_anna, QStringLiteral("servers/%1").arg(serverId)), QStringLiteral("channels"));
            c.id = channels.at(0).toMap().value(QStringLiteral("id")).toInteger();
            c.route = QStringLiteral("channels/%1/messages").arg(c.id);
        } else {
            const Settled opened = sendAs(c.other, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
            c.id = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
            c.route = QStringLiteral("dm/threads/%1/messages").arg(c.id);
        }
        for (const QString &text : messages)
            sendAs(c.other, c.route, requestBody(QStringLiteral("body"), text));
        return c;
    }

    static void everyView()
    {
        QTest::addColumn<ChatLook>("look");
        QTest::newRow("phone") << ChatLook::Phone;
        QTest::newRow("pane") << ChatLook::Pane;
        QTest::newRow("channel") << ChatLook::Channel;
    }

    static ConversationFind *finderOf(ChatView &view)
    {
        QQuickItem *bar = view.find(QStringLiteral("findBar"));
        return bar ? bar->property("finder").value<ConversationFind *>() : nullptr;
    }

    static QString countText(ChatView &view)
    {
        QQuickItem *count = view.find(QStringLiteral("findCount"));
        return count ? textOf(count) : QString();
    }

    // Opens the bar with Ctrl+F from the composer and types the query into it.
    static void search(ChatView &view, const QString &query)
    {
        QVERIFY(clickItem(view.field()));
        QTRY_VERIFY(view.field()->hasActiveFocus());
        QTest::keyClick(&view.window(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(view.find(QStringLiteral("findField")));
        QQuickItem *field = view.find(QStringLiteral("findField"));
        QVERIFY(field->hasActiveFocus());
        for (const QChar c : query)
            QTest::keyClick(&view.window(), c.toLatin1());
        QCOMPARE(field->property("text").toString(), query);
    }

    // The current match's row body.
    static QString currentBody(ChatView &view)
    {
        ConversationFind *finder = finderOf(view);
        const int row = finder ? finder->currentRow() : -1;
        return row < 0 ? QString() : view.feed()->messages()->data(view.feed()->messages()->index(row), MessageListModel::BodyRole).toString();
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");
    }

    void cleanup() { QVERIFY(waitForRequestsToEnd()); }

    // "perche" finds "Perché", "perche" and "PERCHÉ"; the newest is the first; Enter and F3 go
    // towards older ones and round to the newest, Shift+Enter and Shift+F3 back; every match is
    // marked in its body, the current one apart; Esc closes and the composer has the keyboard.
    void findsAndSteps_data() { everyView(); }
    void findsAndSteps()
    {
        QFETCH(ChatLook, look);
        const QStringList messages = {"Perché no?", "niente qui", "perche si, perche", "e poi", "PERCHÉ"};
        ChatView view(look, conversationWith(look, messages).id);
        QVERIFY(view.ready());
        QTRY_COMPARE(view.count(), 5);
        QVERIFY(!view.find(QStringLiteral("findBar")));
        search(view, QStringLiteral("perche"));
        ConversationFind *finder = finderOf(view);
        QVERIFY(finder);
        QTRY_COMPARE(countText(view), QStringLiteral("1 di 4"));
        QCOMPARE(currentBody(view), QStringLiteral("PERCHÉ"));

        // Marked in the bodies: two in the third message, the current one apart.
        QTRY_VERIFY(findItem(view.row(QStringLiteral("perche si, perche")), QStringLiteral("linkedTextEdit")));
        QCOMPARE(view.row(QStringLiteral("perche si, perche"))->property("matches").toList().size(), 2);
        QVERIFY(!findItem(view.row(QStringLiteral("niente qui")), QStringLiteral("linkedTextEdit")));
        QVERIFY(view.row(QStringLiteral("PERCHÉ"))->property("matches").toList().value(0).toMap().value(QStringLiteral("current")).toBool());
        view.saveScreenshot(QStringLiteral("find-") + QString::fromLatin1(QTest::currentDataTag()));

        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(countText(view), QStringLiteral("2 di 4"));
        QCOMPARE(currentBody(view), QStringLiteral("perche si, perche"));
        QTest::keyClick(&view.window(), Qt::Key_F3);
        QCOMPARE(countText(view), QStringLiteral("3 di 4"));
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(countText(view), QStringLiteral("4 di 4"));
        QCOMPARE(currentBody(view), QStringLiteral("Perché no?"));
        QVERIFY(!view.find(QStringLiteral("searchOlderButton")));
        // Past the oldest: round to the newest, and the older messages are offered.
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(countText(view), QStringLiteral("1 di 4"));
        QVERIFY(view.find(QStringLiteral("searchOlderButton")));
        // Back: round to the oldest.
        QTest::keyClick(&view.window(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(countText(view), QStringLiteral("4 di 4"));
        QTest::keyClick(&view.window(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(countText(view), QStringLiteral("3 di 4"));
        // The buttons do the same: up towards older, down towards newer.
        QVERIFY(waitForFrames(&view.window())); // the bar laid out with its older-messages button
        QVERIFY(clickItem(view.find(QStringLiteral("findOlder"))));
        QCOMPARE(countText(view), QStringLiteral("4 di 4"));
        QVERIFY(clickItem(view.find(QStringLiteral("findNewer"))));
        QCOMPARE(countText(view), QStringLiteral("3 di 4"));

        // Nothing is loaded by the search itself.
        QCOMPARE(view.count(), 5);

        QQuickItem *field = view.find(QStringLiteral("findField"));
        field->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!view.find(QStringLiteral("findBar")));
        QTRY_VERIFY(view.field()->hasActiveFocus());
        QVERIFY(!findItem(view.row(QStringLiteral("PERCHÉ")), QStringLiteral("linkedTextEdit")));
        QCOMPARE(finder->count(), 0);
    }

    // A match that is not among the loaded messages: the bar offers the older ones, loads one
    // page of them on request (once), and goes to the newest match there.
    void searchesOlderMessagesOnRequest_data() { everyView(); }
    void searchesOlderMessagesOnRequest()
    {
        QFETCH(ChatLook, look);
        QStringList messages = {"l'ago nel pagliaio"};
        for (int i = 1; i <= 120; ++i)
            messages.append(QStringLiteral("messaggio %1").arg(i));
        ChatView view(look, conversationWith(look, messages).id);
        QVERIFY(view.ready());
        QCOMPARE(view.count(), 50);
        search(view, QStringLiteral("pagliaio"));
        QTRY_COMPARE(countText(view), QStringLiteral("0 di 0"));
        QTRY_VERIFY(view.find(QStringLiteral("searchOlderButton")));
        QCOMPARE(view.count(), 50);

        QVERIFY(clickItem(view.find(QStringLiteral("searchOlderButton"))));
        QTRY_COMPARE(view.count(), 100);
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(view.count(), 100); // one page, not a search that goes on loading
        QCOMPARE(countText(view), QStringLiteral("0 di 0"));
        QTRY_VERIFY(view.find(QStringLiteral("searchOlderButton")));

        QVERIFY(clickItem(view.find(QStringLiteral("searchOlderButton"))));
        QTRY_COMPARE(view.count(), 121);
        QTRY_COMPARE(countText(view), QStringLiteral("1 di 1"));
        QCOMPARE(currentBody(view), QStringLiteral("l'ago nel pagliaio"));
        QVERIFY(!view.find(QStringLiteral("searchOlderButton")));
        // Scrolled to it.
        QTRY_VERIFY(view.row(QStringLiteral("l'ago nel pagliaio")));
    }

    // What is searched and marked is the text as written: markup stays characters.
    void markupStaysText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("query");
        QTest::newRow("bold") << QStringLiteral("<b>Gita</b> R&amp;S") << QStringLiteral("gita");
        QTest::newRow("tags are found as text") << QStringLiteral("<b>Gita</b> R&amp;S") << QStringLiteral("<b>");
        QTest::newRow("heading and colour") << QStringLiteral("<h1>Grande</h1> <font color='red'>pane&amp;vino</font>") << QStringLiteral("pane");
        QTest::newRow("image") << QStringLiteral("<img src=\"https://127.0.0.1:9/track.png\"> ciao") << QStringLiteral("ciao");
        QTest::newRow("entities") << QStringLiteral("&amp; &lt;b&gt; &#60;") << QStringLiteral("&lt;");
        QTest::newRow("link") << QStringLiteral("<a href=\"https://127.0.0.1:9/link\">y</a>") << QStringLiteral("y<");
        QTest::newRow("right-to-left override") << QStringLiteral("abc\u202Edef.exe") << QStringLiteral("def");
        QTest::newRow("NUL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << QStringLiteral("b");
        // (Lone surrogates the service refuses to store: no conversation can hold them.)
    }
    void markupStaysText()
    {
        QFETCH(QString, body);
        QFETCH(QString, query);
        const Conversation c = conversationWith(ChatLook::Pane, {body});
        ChatView view(ChatLook::Pane, c.id);
        QVERIFY(view.ready());
        QTRY_COMPARE(view.count(), 1);
        search(view, QString());
        view.find(QStringLiteral("findField"))->setProperty("text", query);
        QTRY_COMPARE(countText(view), QStringLiteral("1 di 1"));
        QTRY_VERIFY(findItem(view.window().contentItem(), QStringLiteral("linkedTextEdit"), true));
        QQuickItem *edit = findItem(view.window().contentItem(), QStringLiteral("linkedTextEdit"), true);
        QCOMPARE(edit->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(view.bodyOf(body)->property("text").toString(), body);
    }

    // With the bar open a poll that brings a message still scrolls to the end; the count
    // follows and the current match stays the one it was.
    void pollWhileOpen_data() { everyView(); }
    void pollWhileOpen()
    {
        QFETCH(ChatLook, look);
        QStringList messages = {"ciao a tutti"};
        for (int i = 1; i <= 30; ++i)
            messages.append(QStringLiteral("messaggio %1").arg(i));
        messages.append(QStringLiteral("ciao ancora"));
        const Conversation c = conversationWith(look, messages);
        ChatView view(look, c.id);
        QVERIFY(view.ready());
        search(view, QStringLiteral("ciao"));
        QTRY_COMPARE(countText(view), QStringLiteral("1 di 2"));
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(currentBody(view), QStringLiteral("ciao a tutti"));
        QTRY_VERIFY(!view.list()->property("atYEnd").toBool());

        sendAs(c.other, c.route, requestBody(QStringLiteral("body"), QStringLiteral("ciao, ci sono")));
        view.feed()->poll();
        QTRY_COMPARE(view.count(), 33);
        QTRY_COMPARE(countText(view), QStringLiteral("3 di 3"));
        QCOMPARE(currentBody(view), QStringLiteral("ciao a tutti"));
        QTRY_VERIFY(view.list()->property("atYEnd").toBool());
    }
};

QTEST_MAIN(TestConversationFind)
#include "test_conversation_find.moc"
