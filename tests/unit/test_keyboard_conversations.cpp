// The conversation views driven from the keyboard alone, with real key events on the window,
// against the local service: Alt+Up / Alt+Down through the desktop columns (threads, channels),
// the keyboard landing in the composer whenever a conversation opens, Page Up / Page Down over
// the messages while the composer keeps the keyboard, F5 where a list can be reloaded, and the
// emoji tray worked and closed from the keyboard.

#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>

#include "app_harness.h"
#include "feed/message_feed.h"
#include "local_service.h"
#include "screen_harness.h"
#include "screens/servers/server_screen_state.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// The window must be the focus window for its shortcuts to fire, as it is for the user.
bool activate(QQuickWindow *window)
{
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}

void type(QQuickWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// The visible items of this name under root, top to bottom.
QList<QQuickItem *> shownTopDown(ScreenHarness &harness, const QString &name, QQuickItem *root = nullptr)
{
    QList<QQuickItem *> items = harness.findAllVisible(name, root);
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({}).y() < b->mapToScene({}).y();
    });
    return items;
}

} // namespace

class TestKeyboardConversations : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna;
    qint64 m_withMario = 0; // a long thread: more than a page of messages
    qint64 m_server = 0;    // "annunci" and "random" outside any category, "generale" inside one
    qint64 m_generale = 0;

    QQuickItem *focused(ScreenHarness &harness) const { return harness.window()->activeFocusItem(); }

    // The composer field of the conversation in view, if that is where the keyboard is.
    bool keyboardInComposer(ScreenHarness &harness) const
    {
        QQuickItem *field = harness.findVisible(QStringLiteral("composerField"));
        return field && focused(harness) == field;
    }

    // The row marked selected among the column's rows, in the order shown; -1 for none.
    static int selectedRow(const QList<QQuickItem *> &rows)
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->property("selected").toBool())
                return i;
        }
        return -1;
    }

    // What the pane of a row is titled: a thread's label, a channel's name after its "#".
    static QString titleOf(QQuickItem *row)
    {
        const QVariant label = row->property("label");
        if (label.isValid())
            return label.toString();
        for (QQuickItem *child : row->findChildren<QQuickItem *>()) {
            if (child->objectName() == QStringLiteral("channelName"))
                return QStringLiteral("#") + textOf(child);
        }
        return QString();
    }

    // Tab until the keyboard is on a row of the column that is not the one open (the ring
    // shows it there), then Space on it.
    bool tabToRowAndPress(ScreenHarness &harness, const QString &rowName) const
    {
        for (int presses = 0; presses < 20; ++presses) {
            QTest::keyClick(harness.window(), Qt::Key_Tab);
            QQuickItem *item = focused(harness);
            if (item && item->objectName() == rowName && !item->property("selected").toBool()) {
                if (!item->property("visualFocus").toBool())
                    return false;
                QTest::keyClick(harness.window(), Qt::Key_Space);
                return true;
            }
        }
        return false;
    }

    QQuickItem *pane(ScreenHarness &harness) const { return harness.findVisible(QStringLiteral("chatPane")); }

    // A workspace shown in the desktop window's size, its column listed.
    std::unique_ptr<ScreenHarness> showWorkspace(const QString &workspace, const QString &rowName, int rows)
    {
        auto harness = std::make_unique<ScreenHarness>(workspace, 1100, 700);
        if (!harness->window() || !activate(harness->window()))
            return nullptr;
        if (!QTest::qWaitFor([&] { return shownTopDown(*harness, rowName).size() == rows; }, 20000))
            return nullptr;
        return harness;
    }

    bool settledFeed(QQuickItem *view) const
    {
        auto *feed = view ? view->findChild<MessageFeed *>() : nullptr;
        return feed && QTest::qWaitFor([feed] { return !feed->loading() && feed->messages()->rowCount() > 0; }, 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        const QByteArray mario = registerUser(QStringLiteral("mario"));
        registerUser(QStringLiteral("lucia"));
        QVERIFY(!m_anna.isEmpty() && !mario.isEmpty());

        const auto open = [this](const QString &username) {
            const Settled opened = sendAs(m_anna, QStringLiteral("dm/open"), requestBody({{QStringLiteral("username"), username}}));
            return opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        };
        m_withMario = open(QStringLiteral("mario"));
        QVERIFY(open(QStringLiteral("lucia")));
        QCborMap group = requestBody({{QStringLiteral("name"), QStringLiteral("Calcetto")}});
        group.insert(QStringLiteral("usernames"), QCborArray{QStringLiteral("mario"), QStringLiteral("lucia")});
        QVERIFY(sendAs(m_anna, QStringLiteral("dm/groups"), group).answer);
        // Taller than any window of these tests in either look.
        for (int i = 1; i <= 50; ++i) {
            const QByteArray &author = i % 2 ? mario : m_anna;
            const Settled sent = sendAs(author, QStringLiteral("dm/threads/%1/messages").arg(m_withMario),
                                        requestBody({{QStringLiteral("body"), QStringLiteral("messaggio numero %1").arg(i)}}));
            QVERIFY2(sent.answer, qPrintable(sent.failure));
        }

        const Settled created = sendAs(m_anna, QStringLiteral("servers"), requestBody({{QStringLiteral("name"), QStringLiteral("Alfa")}}));
        QVERIFY2(created.answer, qPrintable(created.failure));
        m_server = created.answer->value(QStringLiteral("server_id")).toInteger();
        for (const char *name : {"annunci", "random"}) {
            const Settled channel = sendAs(m_anna, QStringLiteral("servers/%1/channels").arg(m_server),
                                           requestBody({{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("type"), QStringLiteral("text")}}));
            QVERIFY2(channel.answer, qPrintable(channel.failure));
        }
        const Settled detail = readAs(m_anna, QStringLiteral("servers/%1").arg(m_server));
        for (const QCborValue &channel : detail.answer.value_or(QCborMap()).value(QStringLiteral("channels")).toArray()) {
            if (channel.toMap().value(QStringLiteral("name")).toString() == QStringLiteral("generale"))
                m_generale = channel.toMap().value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(m_generale);
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");
    }

    void cleanup() { QVERIFY(waitForRequestsToEnd()); }

    // Alt+Down and Alt+Up open the next and the previous conversation of the column, in the
    // order shown (the channel column's category heading is stepped over), as a click would:
    // a new pane with the keyboard in its composer. At either end the key changes nothing.
    void altArrowsStepThroughTheColumn_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("dialogButton");
        QTest::newRow("threads") << QStringLiteral("DmDesktop") << QStringLiteral("threadRow") << 3 << QStringLiteral("newDmButton");
        QTest::newRow("channels") << QStringLiteral("ServerDesktop") << QStringLiteral("channelRow") << 3 << QStringLiteral("createServerButton");
    }

    void altArrowsStepThroughTheColumn()
    {
        QFETCH(QString, workspace);
        QFETCH(QString, rowName);
        QFETCH(int, rows);
        QFETCH(QString, dialogButton);
        auto harness = showWorkspace(workspace, rowName, rows);
        QVERIFY(harness);
        QQuickWindow *window = harness->window();
        const QList<QQuickItem *> column = shownTopDown(*harness, rowName);

        // The thread column starts without a selection, and Alt+Down takes its first row; the
        // server workspace has opened its first channel by itself.
        if (workspace == QStringLiteral("DmDesktop")) {
            QCOMPARE(selectedRow(column), -1);
            QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
        }
        QTRY_VERIFY(selectedRow(column) >= 0);
        QTRY_VERIFY(pane(*harness));
        for (int at = selectedRow(column); at > 0; --at) {
            QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
            QCOMPARE(selectedRow(column), at - 1);
        }

        const auto staysAt = [&](int row, Qt::Key key) {
            QPointer<QQuickItem> before = pane(*harness);
            QTest::keyClick(window, key, Qt::AltModifier);
            QCOMPARE(selectedRow(column), row);
            QCOMPARE(pane(*harness), before.data());
        };
        staysAt(0, Qt::Key_Up);

        for (int row = 1; row < rows; ++row) {
            QPointer<QQuickItem> before = pane(*harness);
            QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
            QCOMPARE(selectedRow(column), row);
            QTRY_VERIFY(!before);
            QVERIFY(pane(*harness));
            QCOMPARE(pane(*harness)->property("title").toString(), titleOf(column.at(row)));
            QVERIFY(keyboardInComposer(*harness));
        }
        staysAt(rows - 1, Qt::Key_Down);
        // The keyboard on a row of the column shows where it is.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
        harness->saveScreenshot(QStringLiteral("keyboard-") + workspace);

        QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(selectedRow(column), rows - 2);
        QCOMPARE(pane(*harness)->property("title").toString(), titleOf(column.at(rows - 2)));

        // Behind an open dialog the column does not move.
        harness->click(harness->findVisible(dialogButton));
        QTRY_VERIFY(harness->findVisible(QStringLiteral("dialogConfirm")));
        QTest::keyClick(window, Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(selectedRow(column), rows - 2);
    }

    // Wherever a conversation opens, the keyboard is in its composer: what the user types goes
    // into the draft at once.
    void openingPutsTheKeyboardInTheComposer_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("desktop thread, clicked") << QStringLiteral("thread click");
        QTest::newRow("desktop thread, Alt+Down") << QStringLiteral("thread key");
        QTest::newRow("desktop thread, Tab and Space") << QStringLiteral("thread tab");
        QTest::newRow("desktop channel, clicked") << QStringLiteral("channel click");
        QTest::newRow("desktop channel, Alt+Up") << QStringLiteral("channel key");
        QTest::newRow("desktop channel, Tab and Space") << QStringLiteral("channel tab");
        QTest::newRow("phone chat") << QStringLiteral("ChatScreen");
        QTest::newRow("phone channel") << QStringLiteral("ServerChannelScreen");
    }

    void openingPutsTheKeyboardInTheComposer()
    {
        QFETCH(QString, opened);
        std::unique_ptr<ScreenHarness> harness;
        QQuickItem *view = nullptr;
        if (opened.startsWith(QStringLiteral("thread"))) {
            harness = showWorkspace(QStringLiteral("DmDesktop"), QStringLiteral("threadRow"), 3);
            QVERIFY(harness);
            if (opened.endsWith(QStringLiteral("click")))
                harness->click(shownTopDown(*harness, QStringLiteral("threadRow")).at(1));
            else if (opened.endsWith(QStringLiteral("tab")))
                QVERIFY(tabToRowAndPress(*harness, QStringLiteral("threadRow")));
            else
                QTest::keyClick(harness->window(), Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(view = pane(*harness));
        } else if (opened.startsWith(QStringLiteral("channel"))) {
            harness = showWorkspace(QStringLiteral("ServerDesktop"), QStringLiteral("channelRow"), 3);
            QVERIFY(harness);
            // The first channel opened by itself; the keyboard is sent elsewhere before the
            // next one is opened, so that only the opening can bring it back.
            QTRY_VERIFY(pane(*harness));
            QPointer<QQuickItem> first = pane(*harness);
            harness->findVisible(QStringLiteral("createServerButton"))->forceActiveFocus();
            const QList<QQuickItem *> column = shownTopDown(*harness, QStringLiteral("channelRow"));
            const int selected = selectedRow(column);
            if (opened.endsWith(QStringLiteral("click")))
                harness->click(column.at(selected == 0 ? 1 : 0));
            else if (opened.endsWith(QStringLiteral("tab")))
                QVERIFY(tabToRowAndPress(*harness, QStringLiteral("channelRow")));
            else
                QTest::keyClick(harness->window(), selected == 0 ? Qt::Key_Down : Qt::Key_Up, Qt::AltModifier);
            QTRY_VERIFY(!first);
            QTRY_VERIFY(view = pane(*harness));
        } else {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("Item"));
            QVERIFY(activate(harness->window()));
            const QVariantMap properties = opened == QStringLiteral("ChatScreen")
                ? QVariantMap{{QStringLiteral("threadId"), m_withMario}, {QStringLiteral("title"), QStringLiteral("@mario")}}
                : QVariantMap{{QStringLiteral("channelId"), m_generale}, {QStringLiteral("name"), QStringLiteral("generale")}};
            view = harness->openOnTop(opened, properties);
            QVERIFY(view);
        }
        QVERIFY(keyboardInComposer(*harness));
        type(harness->window(), "ciao");
        auto *feed = view->findChild<MessageFeed *>();
        QVERIFY(feed);
        QCOMPARE(feed->draft(), QStringLiteral("ciao"));
    }

    // Page Up and Page Down scroll the messages a page at a time, stopping at either end, while
    // the keyboard stays in the composer and its text and caret stay as they were.
    void pageKeysScrollTheMessages_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone chat") << true;
        QTest::newRow("desktop pane") << false;
    }

    void pageKeysScrollTheMessages()
    {
        QFETCH(bool, phone);
        std::unique_ptr<ScreenHarness> harness;
        QQuickItem *view = nullptr;
        if (phone) {
            harness = std::make_unique<ScreenHarness>(QStringLiteral("Item"));
            QVERIFY(activate(harness->window()));
            view = harness->openOnTop(QStringLiteral("ChatScreen"), {{QStringLiteral("threadId"), m_withMario}, {QStringLiteral("title"), QStringLiteral("@mario")}});
        } else {
            harness = showWorkspace(QStringLiteral("DmDesktop"), QStringLiteral("threadRow"), 3);
            QVERIFY(harness);
            for (QQuickItem *row : shownTopDown(*harness, QStringLiteral("threadRow"))) {
                if (row->property("label").toString() == QStringLiteral("@mario"))
                    harness->click(row);
            }
            QTRY_VERIFY(view = pane(*harness));
        }
        QVERIFY(settledFeed(view));
        QQuickWindow *window = harness->window();
        QQuickItem *list = harness->findVisible(QStringLiteral("messageList"), view);
        QVERIFY(list);
        QTRY_VERIFY(list->property("atYEnd").toBool());
        QVERIFY(waitForFrames(window));

        QVERIFY(keyboardInComposer(*harness));
        type(window, "ok");
        QQuickItem *field = focused(*harness);
        const auto contentY = [list] { return list->property("contentY").toReal(); };

        // Up to the top, a good part of the list's height at each press.
        qreal before = contentY();
        int presses = 0;
        while (!list->property("atYBeginning").toBool() && presses < 100) {
            QTest::keyClick(window, Qt::Key_PageUp);
            ++presses;
            const qreal moved = before - contentY();
            QVERIFY2(moved > list->height() / 2 || list->property("atYBeginning").toBool(),
                     qPrintable(QStringLiteral("press %1 moved %2").arg(presses).arg(moved)));
            before = contentY();
        }
        QVERIFY(list->property("atYBeginning").toBool());
        QVERIFY(presses > 1);
        // One more press at the top stays there. (Not the same contentY: a list of rows of
        // different heights may settle its estimate of the top by a pixel meanwhile.)
        QTest::keyClick(window, Qt::Key_PageUp);
        QVERIFY(list->property("atYBeginning").toBool());
        before = contentY();

        QTest::keyClick(window, Qt::Key_PageDown);
        QVERIFY(contentY() > before + list->height() / 2);

        QCOMPARE(focused(*harness), field);
        QCOMPARE(field->property("text").toString(), QStringLiteral("ok"));
        QCOMPARE(field->property("cursorPosition").toInt(), 2);
    }

    // F5 and Ctrl+F5 reload what the screen's refresh button (or its pull) reloads.
    void f5Reloads_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        for (const char *screen : {"ThreadsScreen", "DmDesktop", "ServersScreen", "ServerScreen"}) {
            QTest::addRow("%s, F5", screen) << QString::fromLatin1(screen) << int(Qt::Key_F5) << int(Qt::NoModifier);
            QTest::addRow("%s, Ctrl+F5", screen) << QString::fromLatin1(screen) << int(Qt::Key_F5) << int(Qt::ControlModifier);
        }
    }

    void f5Reloads()
    {
        QFETCH(QString, screen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const bool onTop = screen == QStringLiteral("ServerScreen");
        ScreenHarness harness(onTop ? QStringLiteral("Item") : screen, screen == QStringLiteral("DmDesktop") ? 1100 : 420, 700);
        QVERIFY(activate(harness.window()));
        QQuickItem *view = onTop ? harness.openOnTop(screen, {{QStringLiteral("serverId"), m_server}, {QStringLiteral("name"), QStringLiteral("Alfa")}})
                                 : harness.screen();
        QVERIFY(view);
        QObject *state = nullptr;
        for (QObject *child : view->children()) {
            if (child->metaObject()->indexOfProperty("loading") >= 0 && child->metaObject()->indexOfSignal("loadingChanged()") >= 0)
                state = child;
        }
        QVERIFY(state);
        QTRY_VERIFY(!state->property("loading").toBool());
        QVERIFY(waitForRequestsToEnd());

        QSignalSpy loading(state, SIGNAL(loadingChanged()));
        QTest::keyClick(harness.window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(loading.size() >= 1);
        QVERIFY(state->property("loading").toBool());
        QTRY_VERIFY(!state->property("loading").toBool());
    }

    // On the server screen Tab goes round the app bar, the tabs and the page in sight only:
    // Space on a tab switches the page, and the other page's controls, out of sight, are not
    // reached.
    void serverScreenTabsThroughThePageInSight()
    {
        ScreenHarness harness(QStringLiteral("Item"));
        QVERIFY(activate(harness.window()));
        QQuickItem *screen = harness.openOnTop(QStringLiteral("ServerScreen"), {{QStringLiteral("serverId"), m_server}, {QStringLiteral("name"), QStringLiteral("Alfa")}});
        QVERIFY(screen);
        QTRY_VERIFY(screen->findChild<ServerScreenState *>()->hasDetail());
        QVERIFY(waitForFrames(harness.window()));
        // Once round the Tab chain from where the keyboard is: the names of what it stops on.
        const auto round = [&] {
            QStringList stops;
            QQuickItem *first = nullptr;
            for (int presses = 0; presses < 30; ++presses) {
                QTest::keyClick(harness.window(), Qt::Key_Tab);
                QQuickItem *item = focused(harness);
                if (!item || item == first)
                    break;
                if (!first)
                    first = item;
                stops.append(item->objectName());
            }
            return stops;
        };
        const auto tabTo = [&](const QString &name) {
            for (int presses = 0; presses < 30 && (!focused(harness) || focused(harness)->objectName() != name); ++presses)
                QTest::keyClick(harness.window(), Qt::Key_Tab);
            return focused(harness) && focused(harness)->objectName() == name;
        };

        const QStringList channels = round();
        QVERIFY2(channels.contains(QStringLiteral("newChannelButton")) && channels.contains(QStringLiteral("channelRow")), qPrintable(channels.join(u' ')));
        QVERIFY2(!channels.contains(QStringLiteral("memberRow0")), qPrintable(channels.join(u' ')));

        QVERIFY(tabTo(QStringLiteral("tab1")));
        QTest::keyClick(harness.window(), Qt::Key_Space);
        QQuickItem *pager = harness.findVisible(QStringLiteral("pager"));
        QTRY_COMPARE(pager->property("contentX").toReal(), pager->width());
        const QStringList members = round();
        QVERIFY2(members.contains(QStringLiteral("memberRow0")), qPrintable(members.join(u' ')));
        QVERIFY2(!members.contains(QStringLiteral("newChannelButton")) && !members.contains(QStringLiteral("channelRow")), qPrintable(members.join(u' ')));
        QVERIFY(members.contains(QStringLiteral("backButton")) && members.contains(QStringLiteral("tab0")));
    }

    // The whole app from the keyboard alone, in both layouts: on the desktop Alt+Down opens a
    // conversation and Enter sends what was typed, Ctrl+3 shows the servers with the keyboard
    // in the channel's composer; on the phone Tab and Space open a thread, the keyboard is in
    // its composer, and Escape goes back to the list.
    void wholeAppFromTheKeyboard()
    {
        AppHarness app(QSize(1280, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
        QQuickWindow *window = app.window();
        QVERIFY(activate(window));
        const auto composerFocused = [&] {
            QQuickItem *field = app.findVisible(QStringLiteral("composerField"));
            return field && window->activeFocusItem() == field;
        };
        QTRY_VERIFY(app.findVisible(QStringLiteral("threadRow")));
        QTest::keyClick(window, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(app.findVisible(QStringLiteral("chatPane")));
        QVERIFY(composerFocused());
        type(window, "tutto da tastiera");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(textOf(app.findVisible(QStringLiteral("composerField"))).isEmpty());
        // The composer empties when the send is accepted; the line itself comes with the poll
        // that follows.
        MessageListModel *messages = app.findVisible(QStringLiteral("chatPane"))->findChild<MessageFeed *>()->messages();
        const auto lastBody = [messages] {
            return messages->index(messages->rowCount() - 1).data(messages->roleNames().key("body")).toString();
        };
        QTRY_COMPARE(lastBody(), QStringLiteral("tutto da tastiera"));

        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        QTRY_VERIFY(app.findVisible(QStringLiteral("serverChip")));
        QTRY_VERIFY(app.findVisible(QStringLiteral("chatPane")));
        QTRY_VERIFY(composerFocused());

        app.resize(420, 800);
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        QTRY_VERIFY(app.findVisible(QStringLiteral("threadRow0")));
        for (int presses = 0; presses < 20 && !window->activeFocusItem()->objectName().startsWith(QLatin1String("threadRow")); ++presses)
            QTest::keyClick(window, Qt::Key_Tab);
        QVERIFY(window->activeFocusItem()->objectName().startsWith(QLatin1String("threadRow")));
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
        QTRY_VERIFY(composerFocused());
        type(window, "ok");
        QCOMPARE(textOf(app.findVisible(QStringLiteral("composerField"))), QStringLiteral("ok"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));
    }

    // A screen covered by another one (here the channel opened from the server screen) does
    // not hear F5.
    void f5LeavesACoveredScreenAlone()
    {
        ScreenHarness harness(QStringLiteral("Item"));
        QVERIFY(activate(harness.window()));
        QQuickItem *screen = harness.openOnTop(QStringLiteral("ServerScreen"), {{QStringLiteral("serverId"), m_server}, {QStringLiteral("name"), QStringLiteral("Alfa")}});
        QVERIFY(screen);
        auto *state = screen->findChild<ServerScreenState *>();
        QTRY_VERIFY(state->hasDetail());
        QTRY_VERIFY(!shownTopDown(harness, QStringLiteral("channelRow")).isEmpty());
        QVERIFY(waitForFrames(harness.window()));
        harness.click(shownTopDown(harness, QStringLiteral("channelRow")).constFirst());
        QTRY_COMPARE(harness.pushes().size(), 1);
        QTRY_VERIFY(!screen->isVisible());

        QSignalSpy loading(state, &ServerScreenState::loadingChanged);
        QTest::keyClick(harness.window(), Qt::Key_F5);
        QCOMPARE(loading.size(), 0);
    }

    // The emoji tray from the keyboard: the emoji button opens it with the keyboard in the
    // grid, the arrows pick an emoji and Enter adds it; Esc closes the tray (also when the
    // mouse opened it) and leaves the keyboard in the field, where typing goes on.
    void emojiTrayFromTheKeyboard()
    {
        auto harness = showWorkspace(QStringLiteral("DmDesktop"), QStringLiteral("threadRow"), 3);
        QVERIFY(harness);
        QQuickWindow *window = harness->window();
        harness->click(shownTopDown(*harness, QStringLiteral("threadRow")).at(0));
        QTRY_VERIFY(pane(*harness));
        QVERIFY(keyboardInComposer(*harness));
        QQuickItem *field = focused(*harness);
        const auto trayShown = [&] { return harness->findVisible(QStringLiteral("emojiTray")) != nullptr; };

        harness->click(harness->findVisible(QStringLiteral("emojiButton")));
        QVERIFY(trayShown());
        QCOMPARE(focused(*harness), field);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!trayShown());
        QCOMPARE(focused(*harness), field);

        type(window, "ciao");
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(focused(*harness), harness->findVisible(QStringLiteral("emojiButton")));
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(trayShown());
        QVERIFY(harness->findVisible(QStringLiteral("emojiGrid"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Right);
        harness->saveScreenshot(QStringLiteral("keyboard-emoji-tray"));
        QTest::keyClick(window, Qt::Key_Return);
        // A row of the grid holds eight.
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(field->property("text").toString(), u"ciao😂😡"_qs);
        QVERIFY(trayShown());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!trayShown());
        QCOMPARE(focused(*harness), field);
        type(window, "!");
        QCOMPARE(field->property("text").toString(), u"ciao😂😡!"_qs);
    }
};

QTEST_MAIN(TestKeyboardConversations)
#include "test_keyboard_conversations.moc"
