// What people do with the messages in every view, with real key and mouse events against the
// local service: the context menu and its entries, Ctrl+C and drag selection onto the
// clipboard, links that open exactly their address through the desktop (a stand-in handler)
// and nothing else, and the rows that name the user standing out.

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

#include "app/app_fonts.h"
#include "app_harness.h"
#include "chat_view.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"
#include "tls_test_server.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// Where the desktop would have been asked to open an address.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

} // namespace

class TestMessageRows : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    TlsTestServer m_linkTarget; // what a link points at: it must never be asked for anything
    UrlCatcher m_catcher;
    QByteArray m_anna;
    int m_people = 0;

    // A conversation of anna's with someone new (a thread, or a channel of a new server of
    // anna's): "who:text" in order, who being "anna" or "other".
    qint64 conversationWith(ChatLook look, const QStringList &writes)
    {
        const QByteArray other = registerUser(QStringLiteral("bruno%1").arg(++m_people));
        QString route;
        if (look == ChatLook::Channel) {
            const Settled server = sendAs(m_anna, QStringLiteral("servers"), requestBody(QStringLiteral("name"), QStringLiteral("S%1").arg(m_people)));
            const qint64 serverId = server.answer ? server.answer->value(QStringLiteral("server_id")).toInteger() : 0;
            const Settled invite = actAs(m_anna, QStringLiteral("servers/%1/invites").arg(serverId));
            sendAs(other, QStringLiteral("invites/join"),
                   requestBody(QStringLiteral("code"), invite.answer ? invite.answer->value(QStringLiteral("code")).toString() : QString()));
            const QCborArray channels = arrayOf(readAs(m_anna, QStringLiteral("servers/%1").arg(serverId)), QStringLiteral("channels"));
            route = QStringLiteral("channels/%1/messages").arg(channels.at(0).toMap().value(QStringLiteral("id")).toInteger());
        } else {
            const Settled opened = sendAs(other, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
            route = QStringLiteral("dm/threads/%1/messages").arg(opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0);
        }
        for (const QString &written : writes) {
            const qsizetype colon = written.indexOf(QLatin1Char(':'));
            sendAs(written.left(colon) == u"anna" ? m_anna : other, route, requestBody(QStringLiteral("body"), written.mid(colon + 1)));
        }
        return route.section(QLatin1Char('/'), -2, -2).toLongLong();
    }

    static void everyView()
    {
        QTest::addColumn<ChatLook>("look");
        QTest::newRow("phone") << ChatLook::Phone;
        QTest::newRow("pane") << ChatLook::Pane;
        QTest::newRow("channel") << ChatLook::Channel;
    }

    // The entries the open menu shows, by name.
    static QStringList menuEntries(ChatView &view)
    {
        QStringList shown;
        for (const char *name : {"menuCopySelection", "menuCopyText", "menuCopyLink", "menuDelete"}) {
            QQuickItem *entry = findItem(view.window().contentItem(), QString::fromLatin1(name), true);
            if (entry && entry->height() > 0)
                shown.append(entry->property("text").toString());
        }
        return shown;
    }

    static bool menuOpen(ChatView &view)
    {
        QQuickItem *entry = findItem(view.window().contentItem(), QStringLiteral("menuCopyText"), true);
        return entry && entry->isVisible();
    }

    // A right click on a row's body, at a point of the body.
    static void rightClick(ChatView &view, const QString &body, QPointF point = {4, 4})
    {
        QQuickItem *item = view.bodyOf(body);
        QVERIFY2(item, qPrintable(body));
        QTest::mouseClick(&view.window(), Qt::RightButton, {}, ChatView::at(item, point));
    }

    // A drag across a body from one point to another, as a person's mouse makes it.
    static void drag(ChatView &view, QPoint from, std::function<QPoint()> to)
    {
        QTest::mousePress(&view.window(), Qt::LeftButton, {}, from);
        const int step = QGuiApplication::styleHints()->startDragDistance() + 2;
        QTest::mouseMove(&view.window(), from + QPoint(step, 0), 16);
        QTest::mouseMove(&view.window(), to(), 16);
        QTest::mouseRelease(&view.window(), Qt::LeftButton, {}, to(), 16);
    }

    // The point just after character `index` of a body that has turned into linked text.
    static QPoint afterCharacter(QQuickItem *body, int index)
    {
        QQuickItem *edit = findItem(body, QStringLiteral("linkedTextEdit"));
        if (!edit)
            return {};
        QRectF rect;
        QMetaObject::invokeMethod(edit, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, index));
        return ChatView::at(edit, QPointF(rect.x(), rect.center().y()));
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        QVERIFY(m_service.start());
        QVERIFY(m_linkTarget.isListening());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        waitForRequestsToEnd();
    }

    void init()
    {
        m_catcher.opened.clear();
        QGuiApplication::clipboard()->clear();
    }

    // Right click: "Copia testo" always, "Copia link" on a message with a link (the one under
    // the pointer, else the first), "Elimina" only where a delete sign shows (the user's own
    // rows; in the pane not on a continuation row). Each entry does what it says; Esc closes.
    void contextMenu_data() { everyView(); }
    void contextMenu()
    {
        QFETCH(ChatLook, look);
        const QString first = QStringLiteral("https://a.example/uno");
        const QString second = QStringLiteral("www.b.example/due");
        const QString linked = QStringLiteral("vedi ") + first + QStringLiteral(" e ") + second;
        ChatView view(look, conversationWith(look, {"other:" + linked, "anna:primo mio", "anna:secondo mio"}));
        QVERIFY(view.ready());
        QTRY_VERIFY(view.row(QStringLiteral("secondo mio")));

        rightClick(view, linked);
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QCOMPARE(menuEntries(view), QStringList({"Copia testo", "Copia link"}));
        view.saveScreenshot(QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(clickItem(view.find(QStringLiteral("menuCopyLink"))));
        QTRY_VERIFY(!menuOpen(view));
        QCOMPARE(clipboardText(), first);

        // On the second link, that one.
        QQuickItem *links = view.bodyOf(linked);
        const QList<QQuickItem *> linkItems = findItems(links, QStringLiteral("link"));
        QCOMPARE(linkItems.size(), 2);
        QTest::mouseClick(&view.window(), Qt::RightButton, {}, ChatView::at(linkItems.at(1), {4, 4}));
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QVERIFY(clickItem(view.find(QStringLiteral("menuCopyLink"))));
        QTRY_COMPARE(clipboardText(), QStringLiteral("https://") + second);

        rightClick(view, linked);
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QVERIFY(clickItem(view.find(QStringLiteral("menuCopyText"))));
        QTRY_COMPARE(clipboardText(), linked);

        rightClick(view, QStringLiteral("secondo mio"));
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        const bool continuationHasSign = look != ChatLook::Pane;
        QCOMPARE(menuEntries(view), continuationHasSign ? QStringList({"Copia testo", "Elimina"}) : QStringList({"Copia testo"}));
        QTest::keyClick(&view.window(), Qt::Key_Escape);
        QTRY_VERIFY(!menuOpen(view));
        QCOMPARE(view.count(), 3);

        rightClick(view, QStringLiteral("primo mio"));
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QCOMPARE(menuEntries(view), QStringList({"Copia testo", "Elimina"}));
        QVERIFY(clickItem(view.find(QStringLiteral("menuDelete"))));
        QTRY_COMPARE(view.count(), 2);
        QVERIFY(m_catcher.opened.isEmpty()); // a right click opens nothing
    }

    // On a row that has the keyboard: Ctrl+C copies the body; the Menu key and Shift+F10 open
    // the menu with its first entry ready for Enter.
    void keysOnAFocusedRow_data()
    {
        QTest::addColumn<ChatLook>("look");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const auto &[look, name] : {std::pair{ChatLook::Phone, "phone"}, std::pair{ChatLook::Pane, "pane"}, std::pair{ChatLook::Channel, "channel"}}) {
            QTest::newRow(QByteArray(name) + ", Menu") << look << int(Qt::Key_Menu) << int(Qt::NoModifier);
            QTest::newRow(QByteArray(name) + ", Shift+F10") << look << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        }
    }
    void keysOnAFocusedRow()
    {
        QFETCH(ChatLook, look);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QString body = QStringLiteral("Ciao <b>anna</b> & \U0001F355\nseconda riga");
        ChatView view(look, conversationWith(look, {"other:" + body, "other:dopo"}));
        QVERIFY(view.ready());
        QTRY_VERIFY(view.row(body));
        QQuickItem *row = view.row(body);
        row->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(row->hasActiveFocus());
        QTest::keyClick(&view.window(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboardText(), body);

        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&view.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QCOMPARE(menuEntries(view), QStringList({"Copia testo"}));
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QTRY_VERIFY(!menuOpen(view));
        QCOMPARE(clipboardText(), body);
    }

    // A drag across a body selects from where it started to the pointer; Ctrl+C and "Copia"
    // copy exactly that, never the author or the time; a click elsewhere clears it.
    void dragSelection_data() { everyView(); }
    void dragSelection()
    {
        QFETCH(ChatLook, look);
        const QString body = QStringLiteral("Domani pizza da Gino alle otto");
        ChatView view(look, conversationWith(look, {"other:" + body, "other:un altro messaggio"}));
        QVERIFY(view.ready());
        QTRY_VERIFY(view.bodyOf(body));
        QQuickItem *bodyItem = view.bodyOf(body);
        const QPoint start = ChatView::at(bodyItem, {1, bodyItem->height() / 2});
        drag(view, start, [&] { return afterCharacter(view.bodyOf(body), 12); });
        QQuickItem *row = view.row(body);
        QCOMPARE(row->property("selectedText").toString(), body.left(12));
        QVERIFY(row->hasActiveFocus());
        view.saveScreenshot(QStringLiteral("selection-") + QString::fromLatin1(QTest::currentDataTag()));
        QTest::keyClick(&view.window(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboardText(), QStringLiteral("Domani pizza"));

        // The menu offers the selection too, and keeps it while it is open.
        rightClick(view, body, {2, 2});
        QTRY_VERIFY(menuOpen(view));
        QVERIFY(waitForFrames(&view.window())); // laid out for the row it opened on
        QCOMPARE(menuEntries(view), QStringList({"Copia", "Copia testo"}));
        QGuiApplication::clipboard()->clear();
        QVERIFY(clickItem(view.find(QStringLiteral("menuCopySelection"))));
        QTRY_COMPARE(clipboardText(), QStringLiteral("Domani pizza"));

        // A click on the other message clears it, and the row is plain text again.
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, ChatView::at(view.bodyOf(QStringLiteral("un altro messaggio")), {3, 3}));
        QTRY_COMPARE(row->property("selectedText").toString(), QString());
        QTRY_VERIFY(!findItem(row, QStringLiteral("linkedTextEdit")));

        // A selection to the end of the body and Ctrl+C: the whole body, nothing more.
        bodyItem = view.bodyOf(body);
        drag(view, ChatView::at(bodyItem, {1, bodyItem->height() / 2}),
             [&] { return afterCharacter(view.bodyOf(body), int(body.size())) + QPoint(30, 0); });
        QCOMPARE(row->property("selectedText").toString(), body);
        QTest::keyClick(&view.window(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboardText(), body);

        // A click in the composer clears it as well.
        QVERIFY(clickItem(view.field()));
        QTRY_COMPARE(row->property("selectedText").toString(), QString());
        QVERIFY(m_catcher.opened.isEmpty());
    }

    // A click on a link's own characters, or Enter on the link from the keyboard, asks the
    // desktop to open exactly its address; a click beside it opens nothing; and the address is
    // never fetched by the app.
    void linksOpenThroughTheDesktop_data() { everyView(); }
    void linksOpenThroughTheDesktop()
    {
        QFETCH(ChatLook, look);
        const QString address = QStringLiteral("https://%1/menu?giorno=lun").arg(m_linkTarget.host());
        const QString body = QStringLiteral("guarda ") + address + QStringLiteral(".");
        ChatView view(look, conversationWith(look, {"other:" + body}));
        QVERIFY(view.ready());
        QTRY_VERIFY(view.bodyOf(body));
        QQuickItem *bodyItem = view.bodyOf(body);
        QCOMPARE(bodyItem->property("text").toString(), body);
        const QList<QQuickItem *> links = findItems(bodyItem, QStringLiteral("link"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first()->property("url").toString(), address);

        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, ChatView::at(bodyItem, {2, 4})); // on "guarda"
        QVERIFY(m_catcher.opened.isEmpty());
        QTest::mouseClick(&view.window(), Qt::LeftButton, {}, ChatView::at(links.first(), {links.first()->width() / 2, links.first()->height() / 2}));
        QCOMPARE(m_catcher.opened, QList<QUrl>({QUrl(address)}));

        links.first()->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view.window(), Qt::Key_Return);
        QCOMPARE(m_catcher.opened, QList<QUrl>({QUrl(address), QUrl(address)}));

        // Under the pointer the link is underlined (and shows its address in a tooltip).
        QQuickItem *bodyOwner = view.row(body)->property("bodyItem").value<QQuickItem *>();
        QTest::mouseMove(&view.window(), ChatView::at(links.first(), {6, links.first()->height() / 2}));
        QTRY_COMPARE(bodyOwner->property("hoveredLink").toInt(), 0);
        QTest::mouseMove(&view.window(), ChatView::at(bodyItem, {2, 4}));
        QTRY_COMPARE(bodyOwner->property("hoveredLink").toInt(), -1);
        QTest::mouseMove(&view.window(), ChatView::at(links.first(), {6, links.first()->height() / 2}));

        view.saveScreenshot(QStringLiteral("link-") + QString::fromLatin1(QTest::currentDataTag()));

        QVERIFY(waitForRequestsToEnd());
        QTest::qWait(200);
        QCOMPARE(m_linkTarget.requests().size(), 0);
        QCOMPARE(m_linkTarget.handshakes(), 0);
    }

    // The desktop pane's channel topic: its address is a link that a click opens and the
    // pointer underlines; the rest of the topic, and a topic without an address, stay plain.
    void topicLinkInThePane()
    {
        const QString address = QStringLiteral("https://%1/regole").arg(m_linkTarget.host());
        const QString topic = QStringLiteral("Le regole su ") + address + QStringLiteral(" (leggetele!)");
        QmlScene scene(QStringLiteral("ChatPane { title: \"#generale\"; me: \"anna\"; topic: \"%1\" }").arg(topic).toUtf8(), QSize(900, 500));
        QVERIFY(scene.ready());
        QQuickItem *shown = scene.findVisible(QStringLiteral("paneTopic"));
        QVERIFY(shown);
        QCOMPARE(textOf(shown), topic);
        QTRY_VERIFY(findItem(shown, QStringLiteral("link")));
        QQuickItem *link = findItem(shown, QStringLiteral("link"));
        QCOMPARE(link->property("url").toString(), address);

        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, ChatView::at(shown, {3, shown->height() / 2})); // on "Le"
        QVERIFY(m_catcher.opened.isEmpty());
        QTest::mouseMove(&scene.window(), ChatView::at(link, {link->width() / 2, link->height() / 2}));
        QTRY_COMPARE(shown->property("hoveredLink").toInt(), 0);
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, ChatView::at(link, {link->width() / 2, link->height() / 2}));
        QCOMPARE(m_catcher.opened, QList<QUrl>({QUrl(address)}));

        scene.root()->setProperty("topic", QStringLiteral("Solo parole"));
        QTRY_VERIFY(!findItem(scene.root(), QStringLiteral("link")));
        QCOMPARE(textOf(scene.findVisible(QStringLiteral("paneTopic"))), QStringLiteral("Solo parole"));
        QCOMPARE(m_linkTarget.requests().size(), 0);
    }

    // Rows of others that name anna stand out; her own, an address, a longer name do not.
    void mentionsStandOut_data() { everyView(); }
    void mentionsStandOut()
    {
        QFETCH(ChatLook, look);
        const QList<std::pair<QString, bool>> rows = {
            {"other:@anna, ci sei?", true},
            {"other:ciao @ANNA", true},
            {"other:scrivi a mario@anna.it", false},
            {"other:@annamaria arriva", false},
            {"other:anna senza chiocciola", false},
            {"anna:sono io, @anna", false},
        };
        QStringList writes;
        for (const auto &row : rows)
            writes.append(row.first);
        ChatView view(look, conversationWith(look, writes));
        QVERIFY(view.ready());
        for (const auto &[written, named] : rows) {
            const QString body = written.mid(written.indexOf(QLatin1Char(':')) + 1);
            QTRY_VERIFY2(view.row(body), qPrintable(body));
            QQuickItem *tint = findItem(view.row(body), QStringLiteral("mentionTint"));
            QVERIFY2((tint && tint->isVisible()) == named, qPrintable(body));
        }
        view.saveScreenshot(QStringLiteral("mention-") + QString::fromLatin1(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestMessageRows)
#include "test_message_rows.moc"
