// The direct-message chat screen as the user sees it, offscreen, against the local service:
// its rows, the load error banner and leaving the thread through its dialog. What it shares
// with the desktop pane (the composer, sending, the jump to the end, older messages) is tested
// over both in test_chat_views.

#include <QCborArray>
#include <QCborMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "app_harness.h"
#include "local_service.h"
#include "quick_items.h"
#include "service_calls.h"
#include "session/session_store.h"

namespace {

// Walks the tree depth first, a parent before its children, and keeps the visible items of that
// name. isVisible() is also false under a hidden parent, so whatever a closed part of the screen
// still holds is left out. The order follows childItems(), not the place on screen.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name && root->isVisible())
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(itemsNamed(child, name));
    return found;
}

// Null when nothing visible has the name, so a test can wait for an item to appear and, with the
// same call, check that it is gone.
QQuickItem *itemNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = itemsNamed(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

// The chat screen pushed onto a navigation stack of its own, in an offscreen window.
class ChatWindow
{
public:
    // The thread id and title are pasted into the QML source as text. The title lands between
    // double quotes there, so it must contain no double quote or backslash.
    ChatWindow(qint64 threadId, const QString &title)
    {
        configureEngine(m_engine);
        QQmlComponent component(&m_engine);
        // The chat is pushed over a plain rectangle, so the stack has depth 2 while the chat is
        // open and 1 once it has closed.
        const QByteArray source = QStringLiteral(R"(
            import QtQuick
            import Murvo
            ScreenStack {
                id: stack
                initialItem: Rectangle { objectName: "below" }
                Component.onCompleted: stack.push(Qt.resolvedUrl("qrc:/Murvo/ChatScreen.qml"),
                                                  { threadId: %1, title: "%2" })
            })").arg(threadId).arg(title).toUtf8();
        component.setData(source, QUrl(QStringLiteral("qrc:/test/ChatWindow.qml")));
        m_stack.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_stack)
            qWarning("%s", qPrintable(component.errorString()));
        m_window.resize(420, 760);
        // This sets only the visual parent; m_stack still owns the item. Nothing ties its size to
        // the window, so it is given the same 420 by 760.
        m_stack->setParentItem(m_window.contentItem());
        m_stack->setSize(QSizeF(420, 760));
        m_window.show();
    }
    // The stack goes before the window that shows it and the engine that created it.
    ~ChatWindow() { m_stack.reset(); }

    QQuickWindow &window() { return m_window; }
    int depth() const { return m_stack->property("depth").toInt(); }
    // The search starts at the window's content item, not at the stack, so items placed beside the
    // stack are found too.
    QQuickItem *find(const QString &name) const { return itemNamed(m_window.contentItem(), name); }
    QList<QQuickItem *> all(const QString &name) const { return itemsNamed(m_window.contentItem(), name); }
    QString text(const QString &name) const { return textOf(find(name)); }
    // Looks through the current screen's QObject children, not its visual ones, for the first
    // whose "feed" property holds an object. Null when there is no screen or no such child.
    QObject *feed() const
    {
        QObject *screen = m_stack->property("currentItem").value<QObject *>();
        for (QObject *child : screen ? screen->children() : QObjectList()) {
            if (QObject *feed = child->property("feed").value<QObject *>())
                return feed;
        }
        return nullptr;
    }
    // False while there is no feed yet, so it can be polled from the start. True says only that no
    // load is running, not that rows arrived.
    bool loaded() const
    {
        QObject *f = feed();
        return f && !f->property("loading").toBool();
    }

    // A failed QVERIFY marks the test as failed but returns only from this helper.
    void click(QQuickItem *item) { QVERIFY(clickItem(item)); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_stack;
};

} // namespace

// The slots share one object, service and user, so the threads of earlier tests are still there in
// later ones.
class TestChatScreen : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    // Tokens, not names. m_bruno is the token of the newest "bruno", replaced by each
    // threadWith().
    QByteArray m_anna, m_bruno;
    int m_threads = 0;

    // Each call registers another user, who opens the thread with anna; anna must therefore be
    // registered first. Returns 0 when the service gives no answer.
    qint64 threadWith(int messages)
    {
        const QString other = QStringLiteral("bruno%1").arg(++m_threads);
        m_bruno = registerUser(other);
        const Settled opened = sendAs(m_bruno, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), QStringLiteral("anna")));
        const qint64 thread = opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
        // Every tenth message is anna's: of 60, she writes 10, 20, 30, 40, 50 and 60.
        for (int i = 1; i <= messages; ++i)
            write(i % 10 == 0 ? m_anna : m_bruno, thread, QStringLiteral("messaggio %1").arg(i));
        return thread;
    }

    void write(const QByteArray &token, qint64 thread, const QString &text)
    {
        sendAs(token, QStringLiteral("dm/threads/%1/messages").arg(thread), requestBody(QStringLiteral("body"), text));
    }

    // -1 means no answer, which keeps a failed read apart from an empty list.
    int threadCount()
    {
        const Settled threads = readAs(m_anna, QStringLiteral("dm/threads"));
        return threads.answer ? int(threads.answer->value(QStringLiteral("threads")).toArray().size()) : -1;
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        QVERIFY(m_service.start());
        useLocalService(m_service);
        m_anna = registerUser(QStringLiteral("anna"));
        // Saved before any window opens, since rows() expects anna's messages to be the user's
        // own.
        SessionStore::saveNow(QString::fromLatin1(m_anna));
    }

    // Own rows say "Tu" and can be deleted, the others name their author and cannot.
    void rows()
    {
        const qint64 thread = threadWith(60);
        ChatWindow chat(thread, QStringLiteral("@bruno"));
        QVERIFY(QTest::qWaitForWindowExposed(&chat.window()));
        QTRY_VERIFY(chat.loaded());
        // loaded() alone would not tell a failed load from a good one.
        QVERIFY(!chat.find(QStringLiteral("errorBanner")));

        // The last rows in view: 56..60, where 60 is anna's.
        QTRY_VERIFY(chat.find(QStringLiteral("messageList"))->property("atYEnd").toBool());
        QStringList titles;
        for (QQuickItem *title : chat.all(QStringLiteral("messageTitle")))
            titles.append(textOf(title));
        QVERIFY(titles.last().startsWith(QStringLiteral("Tu  ·  ")));
        // Message 59, from the other user. The row must carry the account's numbered name, not the
        // "@bruno" given to the screen as its title.
        QVERIFY(titles.at(titles.size() - 2).startsWith(QStringLiteral("@bruno%1  ·  ").arg(m_threads)));
        const qsizetype own = std::count_if(titles.cbegin(), titles.cend(), [](const QString &title) {
            return title.startsWith(QStringLiteral("Tu  ·  "));
        });
        QVERIFY(own >= 1);
        // Compared with the own rows found, not with the six anna wrote, as a list view creates
        // only the rows near its visible part. Hidden buttons are not counted.
        QCOMPARE(chat.all(QStringLiteral("deleteButton")).size(), own);
    }

    // A thread that cannot be read shows the service's reason and nothing to page back to.
    void loadErrorBanner()
    {
        ChatWindow chat(999999, QStringLiteral("@nessuno"));
        QVERIFY(QTest::qWaitForWindowExposed(&chat.window()));
        QTRY_VERIFY(chat.find(QStringLiteral("errorBanner")));
        QVERIFY(!chat.text(QStringLiteral("errorText")).isEmpty());
        QVERIFY(!chat.find(QStringLiteral("loadOlderButton")));
    }

    // The leave dialog: "Annulla" keeps the thread, "Abbandona" leaves it and closes the screen.
    void leaving()
    {
        threadWith(1);
        const int before = threadCount();
        const Settled threads = readAs(m_anna, QStringLiteral("dm/threads"));
        // Takes the first thread the service lists, whichever test opened it; the one opened above
        // ensures there is one.
        const qint64 thread = threads.answer->value(QStringLiteral("threads")).toArray().first().toMap()
                                  .value(QStringLiteral("id")).toInteger();
        ChatWindow chat(thread, QStringLiteral("@bruno"));
        QVERIFY(QTest::qWaitForWindowExposed(&chat.window()));
        QTRY_VERIFY(chat.loaded());
        QCOMPARE(chat.depth(), 2);

        chat.click(chat.find(QStringLiteral("leaveButton")));
        QTRY_VERIFY(chat.find(QStringLiteral("dialogCancel")));
        QCOMPARE(chat.text(QStringLiteral("dialogTitle")), QStringLiteral("Abbandonare la chat?"));
        QCOMPARE(chat.text(QStringLiteral("dialogConfirm")), QStringLiteral("Abbandona"));
        chat.click(chat.find(QStringLiteral("dialogCancel")));
        QTRY_VERIFY(!chat.find(QStringLiteral("dialogCancel")));
        QVERIFY(waitForRequestsToEnd()); // a leave that went out has been carried out
        QCOMPARE(chat.depth(), 2);
        QCOMPARE(threadCount(), before);

        chat.click(chat.find(QStringLiteral("leaveButton")));
        QTRY_VERIFY(chat.find(QStringLiteral("dialogConfirm")));
        chat.click(chat.find(QStringLiteral("dialogConfirm")));
        QTRY_COMPARE(chat.depth(), 1);
        // Read once, without retrying: the leave must have reached the service by the time the
        // screen closes.
        QCOMPARE(threadCount(), before - 1);
    }
};

QTEST_MAIN(TestChatScreen)
#include "test_chat_screen.moc"
