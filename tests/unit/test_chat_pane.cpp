// The desktop chat pane drawn over a real direct-message thread of the local service: author
// runs under one avatar, the user's own rows, the header with and without a topic, the emoji
// tray around sending, the composer's growth, a title change and silent load failures. What it
// shares with the phone screen is tested over both in test_chat_views.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "feed/conversation.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// A conversation whose records the test writes itself: the service always names an author,
// the pane must also cope with a message that has none.
class CannedConversation : public Conversation
{
public:
    explicit CannedConversation(QCborArray messages) : m_messages(std::move(messages)) {}
    ConversationCalls calls() const override
    {
        return {[messages = m_messages](ApiClient &, std::optional<qint64>) { return answer(messages); },
                [](ApiClient &, QString) { return nothing(); }, [](ApiClient &, qint64) { return nothing(); }};
    }

private:
    static QCoro::Task<QCborArray> answer(QCborArray messages) { co_return messages; }
    static QCoro::Task<QCborMap> nothing() { co_return QCborMap(); }
    QCborArray m_messages;
};

struct RowView
{
    bool header = false;
    QString label;
    QString letter;
    bool deletable = false;
    qreal bodyX = 0;
};

} // namespace

class TestChatPane : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QByteArray m_anna;
    qint64 m_group = 0;   // anna, mario, lucia: the author runs
    qint64 m_scratch = 0; // anna and bruno: sending
    qint64 m_foreign = 0; // mario and lucia only: anna may not read it

    std::unique_ptr<QmlScene> m_scene;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    void post(const QByteArray &token, qint64 thread, const QString &text)
    {
        const Settled sent = sendAs(token, QStringLiteral("dm/threads/%1/messages").arg(thread),
                                    requestBody(QStringLiteral("body"), text));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
    }

    qint64 open(const QByteArray &token, const QString &username)
    {
        const Settled opened = sendAs(token, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), username));
        return opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
    }

    // The pane over a thread, shown and settled after its first load.
    QQuickItem *showPane(qint64 thread, const QString &title = QStringLiteral("@mario"), const QString &topic = {})
    {
        m_tester.reset();
        m_scene = std::make_unique<QmlScene>(QStringLiteral(
            "ChatPane { title: \"%1\"; topic: \"%2\"; me: \"anna\"; conversation: ThreadConversation { threadId: Number(%3) } }")
                .arg(title, topic).arg(thread).toUtf8());
        if (!m_scene->ready())
            return nullptr;
        attachTester();
        return settled() ? m_scene->root() : nullptr;
    }

    void attachTester()
    {
        m_tester = std::make_unique<QAbstractItemModelTester>(
            messages(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    QObject *feed() const { return m_scene->root()->property("feed").value<QObject *>(); }
    QAbstractItemModel *messages() const { return feed()->property("messages").value<QAbstractItemModel *>(); }
    QQuickItem *list() const { return m_scene->find(QStringLiteral("messageList")); }

    bool settled()
    {
        return QTest::qWaitFor([this] { return !feed()->property("loading").toBool(); }, 20000);
    }

    // The rows made for the list, in model order.
    QList<RowView> rows() const
    {
        QQuickItem *view = list();
        view->setProperty("cacheBuffer", 100000); // every row made, for the count
        QMetaObject::invokeMethod(view, "forceLayout");
        QMap<int, RowView> byIndex;
        QQuickItem *content = view->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *row : content->childItems()) {
            if (row->objectName() != QStringLiteral("headerRow") && row->objectName() != QStringLiteral("continuationRow"))
                continue;
            RowView shown;
            shown.header = row->objectName() == QStringLiteral("headerRow");
            QQuickItem *label = QmlScene::find(row, QStringLiteral("authorLabel"), true);
            shown.label = label ? label->property("text").toString() : QString();
            QQuickItem *letter = QmlScene::find(row, QStringLiteral("avatarLetter"), true);
            shown.letter = letter ? letter->property("text").toString() : QString();
            shown.deletable = QmlScene::find(row, QStringLiteral("deleteMessage"), true) != nullptr;
            QQuickItem *body = QmlScene::find(row, QStringLiteral("messageBody"));
            shown.bodyX = body ? body->mapToItem(row, QPointF()).x() : -1;
            const int index = row->property("index").toInt();
            if (index >= 0 && index < messages()->rowCount())
                byIndex.insert(index, shown);
        }
        return byIndex.values();
    }

    QStringList emojis() const
    {
        return m_scene->root()->property("composer").value<QObject *>()->property("emojis").toStringList();
    }
    QQuickItem *visibleItem(const QString &name) const { return m_scene->findVisible(name); }
    QString fieldText() const { return m_scene->find(QStringLiteral("composerField"))->property("text").toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        QHash<QString, QByteArray> tokens;
        for (const char *name : {"anna", "mario", "lucia", "bruno"})
            tokens.insert(QString::fromLatin1(name), registerUser(QString::fromLatin1(name)));
        m_anna = tokens.value(QStringLiteral("anna"));
        m_home.writeSession("{\"token\":\"" + m_anna + "\"}");

        QCborMap group;
        group.insert(QStringLiteral("name"), QStringLiteral("Gita"));
        group.insert(QStringLiteral("usernames"), QCborArray{QStringLiteral("mario"), QStringLiteral("lucia")});
        const Settled created = sendAs(m_anna, QStringLiteral("dm/groups"), group);
        QVERIFY2(created.answer, qPrintable(created.failure));
        m_group = created.answer->value(QStringLiteral("thread_id")).toInteger();
        for (const char *text : {"primo", "secondo", "terzo"})
            post(tokens.value(QStringLiteral("mario")), m_group, QString::fromLatin1(text));
        post(tokens.value(QStringLiteral("lucia")), m_group, QStringLiteral("ciao a tutti"));
        post(m_anna, m_group, QStringLiteral("eccomi"));
        post(m_anna, m_group, QStringLiteral("arrivo"));

        m_scratch = open(m_anna, QStringLiteral("bruno"));
        m_foreign = open(tokens.value(QStringLiteral("mario")), QStringLiteral("lucia"));
        QVERIFY(m_scratch && m_foreign);
    }

    void cleanup()
    {
        m_tester.reset();
        m_scene.reset();
    }

    // mario ×3 then lucia, then two of anna's: three header rows, the runs' later messages as
    // indented bodies only, "Tu" and 🗑 only on the first of anna's.
    void authorRuns()
    {
        QVERIFY(showPane(m_group, QStringLiteral("Gita")));
        m_scene->saveScreenshot(QStringLiteral("chat-pane-runs"));
        const QList<RowView> shown = rows();
        QCOMPARE(shown.size(), 6);
        struct Expected { bool header; const char *label; const char *letter; bool deletable; };
        const Expected expected[] = {
            {true, "@mario", "M", false}, {false, "", "", false}, {false, "", "", false},
            {true, "@lucia", "L", false}, {true, "Tu", "A", true}, {false, "", "", false},
        };
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(shown[i].header, expected[i].header);
            QCOMPARE(shown[i].label, QString::fromUtf8(expected[i].label));
            QCOMPARE(shown[i].letter, QString::fromUtf8(expected[i].letter));
            QCOMPARE(shown[i].deletable, expected[i].deletable);
            // Bodies of both kinds of row line up: 16 px margin, avatar 40, gap 12.
            QCOMPARE(shown[i].bodyX, 68.0);
        }
        // The header row of an own message shows its time as the service wrote it.
        const QModelIndex first = messages()->index(0, 0);
        QVERIFY(!messages()->data(first, messages()->roleNames().key("createdAt")).toString().isEmpty());
    }

    // Deleting from the 🗑 removes the row at once, and the next own message heads its run.
    void deleteOwnMessage()
    {
        QVERIFY(showPane(m_group, QStringLiteral("Gita")));
        post(m_anna, m_group, QStringLiteral("da cancellare"));
        QMetaObject::invokeMethod(feed(), "reload");
        QVERIFY(settled());
        QTRY_COMPARE(messages()->rowCount(), 7);
        // Anna's run now holds three messages; delete its first.
        QQuickItem *del = nullptr;
        for (QQuickItem *row : m_scene->findAll(QStringLiteral("headerRow"), list())) {
            if (row->property("index").toInt() == 4)
                del = QmlScene::find(row, QStringLiteral("deleteMessage"), true);
        }
        QVERIFY(del);
        m_scene->click(del);
        QTRY_COMPARE(messages()->rowCount(), 6);
        const QList<RowView> shown = rows();
        QCOMPARE(shown.size(), 6);
        QVERIFY(shown[4].header && shown[4].deletable);
        QCOMPARE(shown[4].label, QStringLiteral("Tu"));
    }

    // Without username a message is "?"'s and always heads a row of its own.
    void missingAuthor()
    {
        m_tester.reset();
        QCborMap nameless;
        nameless.insert(QStringLiteral("id"), 1);
        nameless.insert(QStringLiteral("body"), QStringLiteral("chi sono?"));
        QCborMap second = nameless;
        second.insert(QStringLiteral("id"), 2);
        CannedConversation conversation(QCborArray{nameless, second});
        m_scene = std::make_unique<QmlScene>("ChatPane { title: \"x\"; me: \"\" }");
        QVERIFY(m_scene->ready());
        feed()->setProperty("conversation", QVariant::fromValue<QObject *>(&conversation));
        attachTester();
        QMetaObject::invokeMethod(feed(), "reload");
        QTRY_COMPARE(messages()->rowCount(), 2);
        QVERIFY(settled());
        const QList<RowView> shown = rows();
        QCOMPARE(shown.size(), 2);
        for (const RowView &row : shown) {
            QVERIFY(row.header);
            QCOMPARE(row.label, QStringLiteral("@?"));
            QCOMPARE(row.letter, QStringLiteral("?"));
            QVERIFY(!row.deletable); // me is empty: "?" is nobody's own
        }
        m_scene.reset(); // before the conversation it points at
    }

    void header_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<bool>("topicShown");
        QTest::newRow("no topic") << QString() << false;
        QTest::newRow("topic") << QStringLiteral("Solo annunci importanti") << true;
    }

    void header()
    {
        QFETCH(QString, topic);
        QFETCH(bool, topicShown);
        QVERIFY(showPane(m_scratch, QStringLiteral("#generale"), topic));
        QQuickItem *header = m_scene->find(QStringLiteral("paneHeader"));
        QQuickItem *title = m_scene->find(QStringLiteral("paneTitle"));
        QQuickItem *topicText = m_scene->find(QStringLiteral("paneTopic"));
        QCOMPARE(textOf(title), QStringLiteral("#generale"));
        QCOMPARE(topicText->isVisible(), topicShown);
        const qreal inner = header->width() - 32;
        QCOMPARE(title->width(), topicShown ? inner / 3 : inner);
        if (topicShown) {
            QCOMPARE(topicText->width(), inner * 2 / 3);
            QCOMPARE(textOf(topicText), topic);
        }
        QCOMPARE(textOf(m_scene->find(QStringLiteral("composerHint"))), QStringLiteral("Scrivi in #generale\u2026"));
    }

    // 👍 then 🔥 land at the end of the text; a refused send keeps text and tray, a good one
    // empties the field, closes the tray and shows the message.
    void emojiTrayAroundSending()
    {
        QVERIFY(showPane(m_scratch, QStringLiteral("@bruno")));
        QCOMPARE(emojis(),
                 QStringList({u"😀"_qs, u"😁"_qs, u"😂"_qs, u"🤣"_qs, u"😊"_qs, u"😍"_qs, u"😎"_qs, u"🤔"_qs,
                              u"😴"_qs, u"😭"_qs, u"😡"_qs, u"👍"_qs, u"👎"_qs, u"👏"_qs, u"🙏"_qs, u"💪"_qs,
                              u"🔥"_qs, u"✨"_qs, u"🎉"_qs, u"\u2764\uFE0F"_qs, u"💯"_qs, u"👀"_qs, u"🤝"_qs, u"🚀"_qs}));
        QVERIFY(!visibleItem(QStringLiteral("emojiTray")));
        m_scene->click(m_scene->find(QStringLiteral("emojiButton")));
        QQuickItem *tray = visibleItem(QStringLiteral("emojiTray"));
        QVERIFY(tray);
        QCOMPARE(tray->height(), 120.0);
        QQuickItem *grid = m_scene->find(QStringLiteral("emojiGrid"));
        QCOMPARE(grid->property("cellWidth").toReal(), grid->width() / 8);

        const auto tapEmoji = [&](int index) {
            QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0 /* Beginning */));
            QQuickItem *cell = nullptr;
            for (QQuickItem *candidate : m_scene->findAll(QStringLiteral("emojiCell"), grid)) {
                if (candidate->property("modelData").toString() == emojis().at(index))
                    cell = candidate;
            }
            QVERIFY(cell);
            m_scene->click(cell);
        };
        // A refused send (too long for the service): text and tray stay, the window says why.
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        const QString tooLong(4001, u'x');
        m_scene->find(QStringLiteral("composerField"))->setProperty("text", tooLong);
        tapEmoji(11);
        tapEmoji(16);
        QCOMPARE(fieldText(), tooLong + u"👍🔥"_qs);
        m_scene->saveScreenshot(QStringLiteral("chat-pane-tray"));
        m_scene->click(m_scene->find(QStringLiteral("sendButton")));
        QTRY_COMPARE(notices.size(), 1);
        QVERIFY(!notices.first().first().toString().isEmpty());
        QTRY_VERIFY(!feed()->property("sending").toBool());
        QCOMPARE(fieldText(), tooLong + u"👍🔥"_qs);
        QVERIFY(visibleItem(QStringLiteral("emojiTray")));

        m_scene->find(QStringLiteral("composerField"))->setProperty("text", u"  ciao "_qs);
        tapEmoji(11);
        tapEmoji(16);
        m_scene->click(m_scene->find(QStringLiteral("sendButton")));
        QTRY_COMPARE(fieldText(), QString());
        QTRY_COMPARE(messages()->rowCount(), 1);
        QCOMPARE(messages()->data(messages()->index(0, 0), messages()->roleNames().key("body")).toString(),
                 u"ciao 👍🔥"_qs);
        QVERIFY(!visibleItem(QStringLiteral("emojiTray")));
        // The "＋" is a sign, not a control: tapping it changes nothing.
        m_scene->click(m_scene->find(QStringLiteral("composerPlus")));
        QCOMPARE(fieldText(), QString());
        QVERIFY(!visibleItem(QStringLiteral("emojiTray")));
    }

    // Typing stays in the field, at its end, while the pointer works the buttons and the tray
    // beside it; the box grows with the lines up to four.
    void composerWhileTyping()
    {
        QVERIFY(showPane(m_scratch, QStringLiteral("@bruno")));
        QQuickWindow *window = &m_scene->window();
        QQuickItem *field = m_scene->find(QStringLiteral("composerField"));
        QQuickItem *box = m_scene->find(QStringLiteral("composerBox"));
        // Typed key by key: the window takes no string at once.
        const auto type = [window](const char *text) {
            for (const char *c = text; *c; ++c)
                QTest::keyClick(window, *c);
        };
        m_scene->click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        type("uno");
        QVERIFY(waitForFrames(window));
        const qreal oneLine = box->height();

        for (const char *line : {"due", "tre"}) {
            QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
            type(line);
        }
        QVERIFY(waitForFrames(window));
        const qreal threeLines = box->height();
        QVERIFY2(threeLines > oneLine + 20, qPrintable(QStringLiteral("%1 -> %2").arg(oneLine).arg(threeLines)));
        QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
        type("quattro");
        QVERIFY(waitForFrames(window));
        const qreal fourLines = box->height();
        QVERIFY(fourLines > threeLines);
        // Past four lines the box stays as it is and the field scrolls.
        for (const char *line : {"cinque", "sei", "sette"}) {
            QTest::keyClick(window, Qt::Key_Return, Qt::ShiftModifier);
            type(line);
        }
        QVERIFY(waitForFrames(window));
        QCOMPARE(box->height(), fourLines);

        // The emoji button and the send button leave the keyboard in the field.
        m_scene->click(m_scene->find(QStringLiteral("emojiButton")));
        QVERIFY(visibleItem(QStringLiteral("emojiTray")));
        type("!");
        QVERIFY(fieldText().endsWith(u"sette!"_qs));
        // An emoji goes to the end and the caret follows it there.
        m_scene->click(m_scene->findAll(QStringLiteral("emojiCell")).value(0));
        type("?");
        QVERIFY2(fieldText().endsWith(u"sette!😀?"_qs), qPrintable(fieldText()));
        m_scene->find(QStringLiteral("composerField"))->setProperty("text", QString());
        m_scene->click(m_scene->find(QStringLiteral("sendButton")));
        QVERIFY(field->hasActiveFocus());

        QCOMPARE(m_scene->find(QStringLiteral("emojiButton"))->property("toolTip").toString(), QStringLiteral("Emoji"));
        QCOMPARE(m_scene->find(QStringLiteral("sendButton"))->property("toolTip").toString(), QStringLiteral("Invia"));
    }

    // The same conversation under a new title: emptied at once, the indicator, then reloaded.
    void titleChangeReloads()
    {
        QVERIFY(showPane(m_group, QStringLiteral("Gita")));
        QVERIFY(messages()->rowCount() > 0);
        m_scene->root()->setProperty("title", QStringLiteral("Gita al lago"));
        QCOMPARE(messages()->rowCount(), 0);
        QVERIFY(visibleItem(QStringLiteral("loadingIndicator")));
        QVERIFY(!visibleItem(QStringLiteral("loadOlderButton")));
        QVERIFY(settled());
        QVERIFY(messages()->rowCount() >= 6);
        QVERIFY(!visibleItem(QStringLiteral("loadingIndicator")));
        // Other values do not reset the pane.
        const int before = messages()->rowCount();
        m_scene->root()->setProperty("topic", QStringLiteral("nuovo"));
        m_scene->root()->setProperty("me", QStringLiteral("mario"));
        QCOMPARE(messages()->rowCount(), before);
        QVERIFY(!feed()->property("loading").toBool());
    }

    // A thread anna may not read: no rows, no "Carica precedenti", no message, no indicator.
    void failingFetchShowsNothing()
    {
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QVERIFY(showPane(m_foreign));
        QVERIFY(waitForRequestsToEnd()); // whatever the failure leads to has been sent and answered
        QCOMPARE(messages()->rowCount(), 0);
        QVERIFY(!visibleItem(QStringLiteral("loadOlderButton")));
        QCOMPARE(notices.size(), 0);
        QVERIFY(!visibleItem(QStringLiteral("loadingIndicator")));
    }
};

QTEST_MAIN(TestChatPane)
#include "test_chat_pane.moc"
