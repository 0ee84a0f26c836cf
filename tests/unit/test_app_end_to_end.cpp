// The whole app against the real service with its demo data, in both layouts: sign in, open
// the conversation with a friend, send a message and see it, then see the friend's next
// message arrive by polling.

#include <QAbstractItemModel>
#include <QTest>

#include "app_harness.h"
#include "app/app_settings.h"
#include "local_service.h"
#include "feed/message_list_model.h"

using namespace std::chrono_literals;

namespace {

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
    for (QQuickItem *item : visibleNamed(root, name)) {
        if (textOf(item) == text)
            return item;
    }
    return nullptr;
}

const MessageListModel *messagesIn(QQuickItem *list)
{
    return list ? qobject_cast<const MessageListModel *>(list->property("model").value<QObject *>()) : nullptr;
}

QString lastAuthor(QQuickItem *list)
{
    const MessageListModel *model = messagesIn(list);
    if (!model || model->count() == 0)
        return {};
    return model->data(model->index(model->count() - 1), MessageListModel::AuthorNameRole).toString();
}

} // namespace

class TestAppEndToEnd : public QObject
{
    Q_OBJECT

private:
    LocalService m_service{{QStringLiteral("--demo"), QStringLiteral("--demo-chat-interval"), QStringLiteral("1")}};

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        AppSettings::instance().pollInterval = 500ms;
    }

    void talkToAFriend_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("phone layout, from the friends list") << false;
        QTest::newRow("desktop workspace") << true;
    }

    void talkToAFriend()
    {
        QFETCH(bool, wide);
        TemporarySessionHome home;
        AppHarness app(wide ? QSize(1280, 800) : QSize(420, 800));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("LoginScreen"));
        app.typeText(app.find(QStringLiteral("emailField")), QStringLiteral("demo@murvo.local"));
        app.typeText(app.find(QStringLiteral("passwordField")), QStringLiteral("murvo-demo"));
        app.click(app.find(QStringLiteral("loginButton")));
        QTRY_COMPARE(app.currentScreenType(), QStringLiteral("HomeScreen"));

        if (wide) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = withText(app.window()->contentItem(), QStringLiteral("threadLabel"), QStringLiteral("@giulia"))));
            app.click(row);
        } else {
            app.click(app.findVisible(QStringLiteral("navDestination1")));
            // The demo friends arrive in the service's order; find giulia's row.
            QQuickItem *giulia = nullptr;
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
            app.click(visibleNamed(giulia, QStringLiteral("messageButton")).value(0));
            QTRY_COMPARE(app.currentScreenType(), QStringLiteral("ChatScreen"));
            QCOMPARE(app.currentScreen()->property("title").toString(), QStringLiteral("@giulia"));
        }

        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = app.findVisible(QStringLiteral("messageList"))) && messagesIn(list)
                    && messagesIn(list)->count() == 50);

        const QString text = wide ? QStringLiteral("ciao dal desktop") : QStringLiteral("ciao dal telefono");
        QQuickItem *field = app.findVisible(QStringLiteral("composerField"));
        app.typeText(field, QStringLiteral("  %1 ").arg(text));
        app.click(app.findVisible(QStringLiteral("sendButton")));
        QTRY_VERIFY(withText(app.window()->contentItem(), QStringLiteral("messageBody"), text));
        QCOMPARE(textOf(field), QString());

        // giulia answers every second or two; polling brings her words in without a reload.
        QTRY_COMPARE_WITH_TIMEOUT(lastAuthor(list), QStringLiteral("giulia"), 10000);
        QVERIFY(withText(app.window()->contentItem(), QStringLiteral("messageBody"), text));
    }
};

QTEST_MAIN(TestAppEndToEnd)
#include "test_app_end_to_end.moc"
