#pragma once

// One conversation in one of the three message views, offscreen, for the tests of what the
// rows and the find bar do: a thread in the phone chat screen (the top of a navigation stack),
// the same thread in the desktop chat pane, or a channel in its phone screen. Header-only: each
// test executable that includes it gets its own copy.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/app_engine.h"
#include "feed/message_feed.h"
#include "quick_items.h"

enum class ChatLook { Phone, Pane, Channel };
Q_DECLARE_METATYPE(ChatLook)

class ChatView
{
public:
    // `me` is who the pane is told is signed in (the phone screens ask the service).
    ChatView(ChatLook look, qint64 conversation, const QString &me = QStringLiteral("anna"))
    {
        configureEngine(m_engine);
        QQmlComponent component(&m_engine);
        const QString pushed = QStringLiteral(
            "import QtQuick\nimport Murvo\n"
            "ScreenStack { initialItem: Item {}\n"
            "  Component.onCompleted: push(Qt.resolvedUrl(\"qrc:/Murvo/%1\"), %2) }");
        const QString source = look == ChatLook::Phone
            ? pushed.arg(QStringLiteral("ChatScreen.qml"), QStringLiteral("{ threadId: %1, title: \"@bruno\" }").arg(conversation))
            : look == ChatLook::Channel
            ? pushed.arg(QStringLiteral("ServerChannelScreen.qml"), QStringLiteral("{ channelId: %1, name: \"generale\" }").arg(conversation))
            : QStringLiteral("import Murvo\nChatPane { title: \"@bruno\"; me: \"%2\"; conversation: ThreadConversation { threadId: Number(%1) } }")
                  .arg(conversation)
                  .arg(me);
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/test/ChatView.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_root) {
            qWarning("%s", qPrintable(component.errorString()));
            return;
        }
        const QSize size = look == ChatLook::Pane ? QSize(760, 640) : QSize(420, 760);
        m_window.resize(size);
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(size);
        m_window.show();
    }
    ~ChatView() { m_root.reset(); }

    // Shown, and its first load over.
    bool ready()
    {
        if (!m_root || !QTest::qWaitForWindowExposed(&m_window))
            return false;
        return QTest::qWaitFor([this] { return feed() && !feed()->loading(); }, 20000);
    }

    QQuickWindow &window() { return m_window; }
    MessageFeed *feed() const
    {
        QObject *screen = m_root->property("currentItem").value<QObject *>();
        return (screen ? screen : m_root.get())->findChild<MessageFeed *>();
    }
    int count() const { return feed()->messages()->count(); }
    QList<QQuickItem *> all(const QString &name) const { return findItems(m_window.contentItem(), name, true); }
    QQuickItem *find(const QString &name) const { return all(name).value(0); }
    QQuickItem *list() const { return find(QStringLiteral("messageList")); }
    QQuickItem *field() const { return find(QStringLiteral("composerField")); }
    QString fieldText() const { return textOf(field()); }

    // The row in sight that shows this body (its delegate, whatever the look).
    QQuickItem *row(const QString &body) const
    {
        for (const char *name : {"messageRow", "headerRow", "continuationRow"}) {
            for (QQuickItem *item : all(QString::fromLatin1(name))) {
                if (item->property("body").toString() == body)
                    return item;
            }
        }
        return nullptr;
    }
    QQuickItem *bodyOf(const QString &body) const
    {
        QQuickItem *r = row(body);
        return r ? findItem(r, QStringLiteral("messageBody"), true) : nullptr;
    }
    // A point of an item, in the window.
    static QPoint at(QQuickItem *item, QPointF point) { return item->mapToScene(point).toPoint(); }

    void click(QQuickItem *item) { QVERIFY(clickItem(item)); }
    void saveScreenshot(const QString &name) { ::saveScreenshot(&m_window, name); }
    // Typed key by key: the window takes no string at once.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&m_window, *c);
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
};
