// What the phone chat screens (a thread's and a channel's) and the desktop chat pane share, each
// case run over every view against the local service: the composer's keys, sending, the jump to
// the end when the last message wraps onto several lines, and older messages put in front
// without moving what the user reads. Then what only the channel screen shows.

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "foundation/notices.h"
#include "app_harness.h"
#include "chat_view.h"
#include "feed/message_feed.h"
#include "local_service.h"
#include "quick_items.h"
#include "service_calls.h"
#include "settings_scope.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

using Look = ChatLook;

class TestChatViews : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna;
    int m_people = 0;
    qint64 m_long = 0; // 120 messages, for paging back
    qint64 m_longChannel = 0; // the same in a channel

    // A new thread of anna's with someone new, who writes the given messages.
    qint64 threadWith(const QStringList &messages)
    {
        const QByteArray other = registerUser(QStringLiteral("bruno%1").arg(++m_people));
        const Settled opened = sendAs(other, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
        const qint64 thread = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        for (const QString &text : messages)
            sendAs(other, QStringLiteral("dm/threads/%1/messages").arg(thread), requestBody(QStringLiteral("body"), text));
        return thread;
    }

    // The first channel of a new server of anna's, where someone new writes the given messages: anna is
    // its Admin, and still may delete only her own.
    qint64 channelWith(const QStringList &messages)
    {
        const QByteArray other = registerUser(QStringLiteral("bruno%1").arg(++m_people));
        const Settled server = sendAs(m_anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("Server %1").arg(m_people)));
        const qint64 serverId = server.answer ? server.answer->value(QStringLiteral("server_id")).toInteger() : 0;
        const Settled invite = actAs(m_anna, QStringLiteral("servers/%1/invites").arg(serverId));
        const QString code = invite.answer ? invite.answer->value(QStringLiteral("code")).toString() : QString();
        sendAs(other, QStringLiteral("invites/join"), requestBody(QStringLiteral("code"), code));
        // The channel every new server starts with, "generale".
        const Settled detail = readAs(m_anna, QStringLiteral("servers/%1").arg(serverId));
        const QCborArray channels = detail.answer ? detail.answer->value(QStringLiteral("channels")).toArray() : QCborArray();
        const qint64 channelId = channels.at(0).toMap().value(QStringLiteral("id")).toInteger();
        for (const QString &text : messages)
            sendAs(other, QStringLiteral("channels/%1/messages").arg(channelId), requestBody(QStringLiteral("body"), text));
        return channelId;
    }

    qint64 conversationWith(Look look, const QStringList &messages)
    {
        return look == Look::Channel ? channelWith(messages) : threadWith(messages);
    }

    static QStringList numbered(int count)
    {
        QStringList texts;
        for (int i = 1; i <= count; ++i)
            texts.append(QStringLiteral("messaggio %1").arg(i));
        return texts;
    }

    static void everyView()
    {
        QTest::addColumn<Look>("look");
        QTest::newRow("phone") << Look::Phone;
        QTest::newRow("pane") << Look::Pane;
        QTest::newRow("channel") << Look::Channel;
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");
        m_long = threadWith(numbered(120));
        QVERIFY(m_long);
        m_longChannel = channelWith(numbered(120));
        QVERIFY(m_longChannel);
    }

    // Enter and the keypad's Enter send; with Shift either starts a new line and sends nothing.
    void composerKeys_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("sends");
        for (const auto &[look, name] : {std::pair{Look::Phone, "phone"}, std::pair{Look::Pane, "pane"}, std::pair{Look::Channel, "channel"}}) {
            const QByteArray view(name);
            QTest::newRow(view + ", Enter") << look << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
            QTest::newRow(view + ", keypad Enter") << look << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
            QTest::newRow(view + ", Shift+Enter") << look << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
            QTest::newRow(view + ", Shift+keypad Enter")
                << look << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier) << false;
        }
    }

    void composerKeys()
    {
        QFETCH(Look, look);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, sends);
        ChatView view(look, conversationWith(look, {QStringLiteral("ciao anna")}));
        QVERIFY(view.ready());
        QSignalSpy sendings(view.feed(), &MessageFeed::sendingChanged);
        view.click(view.field());
        QTRY_VERIFY(view.field()->hasActiveFocus());
        view.type("ciao");
        QTest::keyClick(&view.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (sends) {
            QTRY_COMPARE(view.count(), 2);
            QCOMPARE(view.feed()->messages()->data(view.feed()->messages()->index(1), MessageListModel::BodyRole).toString(),
                     QStringLiteral("ciao"));
            QTRY_COMPARE(view.fieldText(), QString());
        } else {
            QCOMPARE(view.fieldText(), QStringLiteral("ciao\n"));
            view.type("!");
            QCOMPARE(view.fieldText(), QStringLiteral("ciao\n!"));
            QCOMPARE(view.feed()->draft(), QStringLiteral("ciao\n!"));
            QVERIFY(waitForRequestsToEnd()); // a send would have been answered by now
            QCOMPARE(sendings.size(), 0);
            QCOMPARE(view.count(), 1);
        }
    }

    // Blank drafts are not sent; a real one is sent trimmed and shows at the end, with the
    // keyboard left in the field; a refused one keeps its text and the window says why.
    void sending_data() { everyView(); }
    void sending()
    {
        QFETCH(Look, look);
        ChatView view(look, conversationWith(look, numbered(3)));
        QVERIFY(view.ready());
        QQuickItem *field = view.field();
        QSignalSpy sendings(view.feed(), &MessageFeed::sendingChanged);
        QSignalSpy notices(Notices::instance(), &Notices::shown);

        field->setProperty("text", QStringLiteral("   "));
        QCOMPARE(view.feed()->draft(), QStringLiteral("   "));
        view.click(view.find(QStringLiteral("sendButton")));
        QVERIFY(waitForRequestsToEnd()); // a send would have been answered by now
        QCOMPARE(sendings.size(), 0);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(view.count(), 3);
        QCOMPARE(view.fieldText(), QStringLiteral("   "));

        view.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        field->setProperty("text", QStringLiteral("  ciao  "));
        view.click(view.find(QStringLiteral("sendButton")));
        QTRY_COMPARE(view.count(), 4);
        QCOMPARE(view.fieldText(), QString());
        QCOMPARE(view.feed()->draft(), QString());
        QVERIFY(field->hasActiveFocus());
        QTRY_COMPARE(textOf(view.all(QStringLiteral("messageBody")).constLast()), QStringLiteral("ciao"));
        QTRY_VERIFY(view.list()->property("atYEnd").toBool());

        const QString tooLong(4001, QLatin1Char('x'));
        field->setProperty("text", tooLong);
        view.click(view.find(QStringLiteral("sendButton")));
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY(!notices.first().first().toString().isEmpty());
        QTRY_VERIFY(view.find(QStringLiteral("sendButton"))->isEnabled());
        QCOMPARE(view.fieldText(), tooLong);
        QCOMPARE(view.count(), 4);
    }

    // The first load shows the progress circle, then the newest 50 with the list at its very
    // end, also when the last message wraps onto many lines: its rows settle their heights only
    // as they are drawn.
    void opensAtTheEnd_data() { everyView(); }
    void opensAtTheEnd()
    {
        QFETCH(Look, look);
        QStringList texts = numbered(59);
        QStringList words;
        for (int i = 0; i < 200; ++i)
            words.append(QStringLiteral("parola%1").arg(i));
        texts.append(words.join(u' '));
        ChatView view(look, conversationWith(look, texts));
        QVERIFY(view.find(QStringLiteral("loadingIndicator")));
        QVERIFY(view.ready());
        QCOMPARE(view.count(), 50);
        QVERIFY(view.find(QStringLiteral("loadOlderButton")));

        QQuickItem *list = view.list();
        QVERIFY(waitForFrames(&view.window()));
        QVERIFY(list->property("atYEnd").toBool());
        QQuickItem *last = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, 49));
        QVERIFY(last);
        const qreal lastBottom = last->mapToItem(list, QPointF(0, last->height())).y();
        QVERIFY2(lastBottom <= list->height() + 0.5 && lastBottom > list->height() - 20,
                 qPrintable(QStringLiteral("the last row ends at %1 in a list %2 high").arg(lastBottom).arg(list->height())));
        QVERIFY(last->height() > 120); // it did wrap
        view.saveScreenshot(QStringLiteral("chat-end-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    // "Carica precedenti" puts up to 50 older rows in front; the row the user was reading stays
    // where it was on the screen.
    void olderMessagesKeepTheReadingPlace_data()
    {
        QTest::addColumn<Look>("look");
        QTest::addColumn<qreal>("scrollFraction"); // where in the list the user reads
        QTest::newRow("phone, at the top") << Look::Phone << 0.0;
        QTest::newRow("phone, in the middle") << Look::Phone << 0.5;
        QTest::newRow("phone, at the end") << Look::Phone << 1.0;
        QTest::newRow("pane, at the top") << Look::Pane << 0.0;
        QTest::newRow("pane, in the middle") << Look::Pane << 0.5;
        QTest::newRow("pane, at the end") << Look::Pane << 1.0;
        QTest::newRow("channel, in the middle") << Look::Channel << 0.5;
    }

    void olderMessagesKeepTheReadingPlace()
    {
        QFETCH(Look, look);
        QFETCH(qreal, scrollFraction);
        ChatView view(look, look == Look::Channel ? m_longChannel : m_long);
        QVERIFY(view.ready());
        QCOMPARE(view.count(), 50);
        QQuickItem *list = view.list();
        QTRY_VERIFY(list->property("atYEnd").toBool());

        const qreal origin = list->property("originY").toReal();
        const qreal span = list->property("contentHeight").toReal() - list->height();
        // Mid-row, not on a row edge.
        list->setProperty("contentY", origin + span * scrollFraction + (scrollFraction < 1 ? 5 : -5));
        QVERIFY(waitForFrames(&view.window()));
        const qreal contentY = list->property("contentY").toReal();
        int top = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, top), Q_ARG(qreal, 0), Q_ARG(qreal, contentY));
        QVERIFY(top >= 0);
        QQuickItem *reading = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, reading), Q_ARG(int, top));
        const qint64 readingId = reading->property("messageId").toLongLong();
        const qreal onScreen = reading->y() - contentY;

        view.click(view.find(QStringLiteral("loadOlderButton")));
        QTRY_COMPARE(view.count(), 100);
        QVERIFY(waitForFrames(&view.window()));
        QQuickItem *again = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, again), Q_ARG(int, top + 50));
        QVERIFY(again);
        QCOMPARE(again->property("messageId").toLongLong(), readingId);
        QCOMPARE(again->y() - list->property("contentY").toReal(), onScreen);
    }

    // Each view tells its feed whether the list sits at its end: followed there, a poll past
    // the cap drops the oldest and the list stays at the end; scrolled back, nothing goes.
    void capFollowsTheListsEnd_data() { everyView(); }
    void capFollowsTheListsEnd()
    {
        QFETCH(Look, look);
        const SettingsScope settings;
        AppSettings::instance().viewMessageCap = 60;
        const qint64 conversation = conversationWith(look, numbered(55));
        const QString route = (look == Look::Channel ? QStringLiteral("channels/%1/messages") : QStringLiteral("dm/threads/%1/messages")).arg(conversation);
        const auto write = [&](int count) {
            for (int i = 1; i <= count; ++i)
                QVERIFY(sendAs(m_anna, route, requestBody(QStringLiteral("body"), QStringLiteral("nuovo %1").arg(i))).answer);
        };
        ChatView view(look, conversation);
        QVERIFY(view.ready());
        QQuickItem *list = view.list();
        QTRY_VERIFY(view.feed()->atEnd());

        write(15);
        view.feed()->poll();
        QTRY_COMPARE(view.count(), 60);
        QVERIFY(waitForFrames(&view.window()));
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QVERIFY(view.feed()->atEnd());

        list->setProperty("contentY", list->property("originY"));
        QVERIFY(waitForFrames(&view.window()));
        QVERIFY(!view.feed()->atEnd());
        write(5);
        view.feed()->poll();
        QTRY_COMPARE(view.count(), 65);
    }

    // The channel screen is titled and hinted after its channel, has nothing to leave, and
    // offers to delete only the user's own messages, although she is the server's Admin.
    void channelScreenNamesItsChannel()
    {
        const qint64 channel = channelWith({QStringLiteral("ciao a tutti")});
        ChatView view(Look::Channel, channel);
        QVERIFY(view.ready());
        QCOMPARE(textOf(view.find(QStringLiteral("appBarTitle"))), QStringLiteral("#generale"));
        QCOMPARE(textOf(view.find(QStringLiteral("composerHint"))), QStringLiteral("Scrivi in #generale\u2026"));
        QVERIFY(!view.find(QStringLiteral("leaveButton")));
        QVERIFY(view.find(QStringLiteral("messageRow")));
        QVERIFY(!view.find(QStringLiteral("deleteButton")));

        view.field()->setProperty("text", QStringLiteral("eccomi"));
        view.click(view.find(QStringLiteral("sendButton")));
        QTRY_COMPARE(view.count(), 2);
        QTRY_COMPARE(view.all(QStringLiteral("deleteButton")).size(), 1);
        QTRY_COMPARE(textOf(view.all(QStringLiteral("messageBody")).constLast()), QStringLiteral("eccomi"));
        view.click(view.find(QStringLiteral("deleteButton")));
        QTRY_COMPARE(view.count(), 1);
        const Settled left = readAs(m_anna, QStringLiteral("channels/%1/messages").arg(channel));
        QVERIFY(left.answer);
        QCOMPARE(left.answer->value(QStringLiteral("messages")).toArray().size(), 1);
    }
};

QTEST_MAIN(TestChatViews)
#include "test_chat_views.moc"
