// The desktop direct-message workspace against the local service: the thread column, what
// selecting does to the pane (a new pane per thread, the same pane through a reload), the
// new-message dialog, loads that fail or drop the selected thread, and a reload that keeps the
// column's place.

#include <QAbstractItemModelTester>
#include <QCborArray>
#include <QCborMap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "desktop/chat_pane_slot.h"
#include "ui/theme/desk.h"
#include "local_service.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// A pane is a conversation view built from scratch (its list, rows and composer); under the
// sanitizers, with the rest of the suite running beside it, that took more than the default
// five seconds. A pane that never comes still fails the test.
constexpr int paneTimeout = 20000;

} // namespace

class TestDmDesktop : public QObject
{
    Q_OBJECT

private:
    LocalService m_service;
    TemporarySessionHome m_home;
    QHash<QString, QByteArray> m_tokens;
    qint64 m_withMario = 0;
    qint64 m_group = 0;
    std::unique_ptr<QmlScene> m_scene;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    QByteArray token(const char *name) const { return m_tokens.value(QString::fromLatin1(name)); }

    void signInAs(const QByteArray &token) { m_home.writeSession("{\"token\":\"" + token + "\"}"); }

    qint64 open(const QByteArray &caller, const QString &username)
    {
        const Settled opened = sendAs(caller, QStringLiteral("dm/open"), requestBody(QStringLiteral("username"), username));
        return opened.answer ? opened.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
    }

    qint64 createGroup(const QString &name, const char *by = "anna")
    {
        QCborMap group;
        group.insert(QStringLiteral("name"), name);
        group.insert(QStringLiteral("usernames"), QCborArray{QStringLiteral("mario"), QStringLiteral("lucia")});
        const Settled created = sendAs(token(by), QStringLiteral("dm/groups"), group);
        return created.answer ? created.answer->value(QStringLiteral("thread_id")).toInteger() : 0;
    }

    bool showDesktop()
    {
        m_tester.reset();
        m_scene = std::make_unique<QmlScene>("DmDesktop {}", QSize(1100, 700));
        if (!m_scene->ready())
            return false;
        m_tester = std::make_unique<QAbstractItemModelTester>(
            state()->property("threads").value<QAbstractItemModel *>(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        return settled();
    }

    QObject *state() const
    {
        for (QObject *child : m_scene->root()->children()) {
            if (QString::fromLatin1(child->metaObject()->className()) == QStringLiteral("DmDesktopState"))
                return child;
        }
        return nullptr;
    }

    bool settled()
    {
        return QTest::qWaitFor([this] { return !state()->property("loading").toBool(); }, 20000);
    }

    QList<QQuickItem *> threadRows() const
    {
        QList<QQuickItem *> rows = m_scene->findAll(QStringLiteral("threadRow"));
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return rows;
    }

    QQuickItem *rowLabelled(const QString &label) const
    {
        for (QQuickItem *row : threadRows()) {
            if (row->property("label").toString() == label)
                return row;
        }
        return nullptr;
    }

    bool highlighted(QQuickItem *row) const
    {
        QQuickItem *background = row->property("background").value<QQuickItem *>();
        return background->property("color").value<QColor>() == Desk::selected();
    }

    QQuickItem *pane() const { return m_scene->findVisible(QStringLiteral("chatPane")); }
    QAbstractItemModel *threads() const { return state()->property("threads").value<QAbstractItemModel *>(); }
    qint64 threadIdAt(int row) const
    {
        QAbstractItemModel *model = threads();
        return model->index(row, 0).data(model->roleNames().key("threadId")).toLongLong();
    }
    bool placeholderShown() const { return m_scene->findVisible(QStringLiteral("noSelection")) != nullptr; }

    QQuickItem *inWindow(const char *name) const
    {
        return QmlScene::find(m_scene->window().contentItem(), QString::fromLatin1(name), true);
    }

    void submitNewDm(const QString &typed)
    {
        m_scene->click(m_scene->find(QStringLiteral("newDmButton")));
        QTRY_VERIFY(inWindow("newDmUsername"));
        inWindow("newDmUsername")->setProperty("text", typed);
        m_scene->click(inWindow("dialogConfirm"));
        QTRY_VERIFY(!inWindow("newDmUsername"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        useLocalService(m_service);
        for (const char *name : {"anna", "mario", "lucia", "bruno", "carla"})
            m_tokens.insert(QString::fromLatin1(name), registerUser(QString::fromLatin1(name)));
        m_withMario = open(token("anna"), QStringLiteral("mario"));
        const Settled sent = sendAs(token("mario"), QStringLiteral("dm/threads/%1/messages").arg(m_withMario),
                                    requestBody(QStringLiteral("body"), QStringLiteral("ci vediamo alle otto")));
        QVERIFY2(sent.answer, qPrintable(sent.failure));
        m_group = createGroup(QStringLiteral("Calcetto"));
        QVERIFY(m_withMario && m_group);
    }

    void init() { signInAs(token("anna")); }

    void cleanup()
    {
        m_tester.reset();
        m_scene.reset();
    }

    // Labels, avatars and previews in the service's order; nothing selected yet.
    void columnListsThreads()
    {
        QVERIFY(showDesktop());
        QTRY_COMPARE(threadRows().size(), 2);
        QCOMPARE(state()->property("me").toString(), QStringLiteral("anna"));
        QQuickItem *mario = rowLabelled(QStringLiteral("@mario"));
        QQuickItem *group = rowLabelled(QStringLiteral("Calcetto"));
        QVERIFY(mario && group);
        // The avatar stands for the whole label, "@" included.
        QCOMPARE(textOf(QmlScene::find(mario, QStringLiteral("avatarLetter"))), QStringLiteral("@"));
        QCOMPARE(textOf(QmlScene::find(group, QStringLiteral("avatarLetter"))), QStringLiteral("C"));
        QCOMPARE(textOf(QmlScene::find(mario, QStringLiteral("threadPreview"), true)), QStringLiteral("ci vediamo alle otto"));
        QVERIFY(!QmlScene::find(group, QStringLiteral("threadPreview"), true)); // no messages yet: no subtitle
        QVERIFY(!highlighted(mario) && !highlighted(group));
        QVERIFY(placeholderShown());
        QVERIFY(!pane());
    }

    // Selecting shows that thread's pane; another thread gets a new pane that loads from
    // scratch; a reload keeps the pane of the thread still selected.
    void selectionBuildsOnePanePerThread()
    {
        QVERIFY(showDesktop());
        QTRY_VERIFY(rowLabelled(QStringLiteral("@mario")));
        m_scene->click(rowLabelled(QStringLiteral("@mario")));
        QTRY_VERIFY_WITH_TIMEOUT(pane(), paneTimeout);
        QPointer<QQuickItem> first = pane();
        QVERIFY(highlighted(rowLabelled(QStringLiteral("@mario"))));
        QVERIFY(!placeholderShown());
        QCOMPARE(first->property("identity").toString(), QStringLiteral("dm-%1").arg(m_withMario));
        QCOMPARE(first->property("title").toString(), QStringLiteral("@mario"));
        QCOMPARE(first->property("me").toString(), QStringLiteral("anna"));
        QObject *feed = first->property("feed").value<QObject *>();
        QTRY_COMPARE(feed->property("messages").value<QAbstractItemModel *>()->rowCount(), 1);
        m_scene->saveScreenshot(QStringLiteral("dm-desktop"));

        m_scene->click(m_scene->find(QStringLiteral("refreshButton")));
        QVERIFY(settled());
        QCOMPARE(pane(), first.data());
        m_scene->click(rowLabelled(QStringLiteral("@mario")));
        QCOMPARE(pane(), first.data());

        // The old pane goes with its own title: had it taken the new thread's, it would have
        // started loading its thread again just before going away.
        QSignalSpy oldTitle(first.data(), SIGNAL(titleChanged()));
        m_scene->click(rowLabelled(QStringLiteral("Calcetto")));
        QTRY_VERIFY_WITH_TIMEOUT(pane() && pane() != first.data(), paneTimeout);
        QTRY_VERIFY(!first); // the old pane and its timer are gone
        QCOMPARE(oldTitle.size(), 0);
        QCOMPARE(pane()->property("identity").toString(), QStringLiteral("dm-%1").arg(m_group));
        QCOMPARE(pane()->property("title").toString(), QStringLiteral("Calcetto"));
        QVERIFY(highlighted(rowLabelled(QStringLiteral("Calcetto"))));
        QVERIFY(!highlighted(rowLabelled(QStringLiteral("@mario"))));
        QObject *groupFeed = pane()->property("feed").value<QObject *>();
        QTRY_VERIFY(!groupFeed->property("loading").toBool());
        QCOMPARE(groupFeed->property("messages").value<QAbstractItemModel *>()->rowCount(), 0);
    }

    // Typed with capitals and spaces, the user is asked for in lower case; the thread is new,
    // so the placeholder shows until the reload lists it, then its pane opens under the
    // service's label. A known user selects the existing thread at once.
    void newMessageOpensThread()
    {
        QVERIFY(showDesktop());
        submitNewDm(QStringLiteral("  Bruno "));
        QTRY_VERIFY(rowLabelled(QStringLiteral("@bruno")));
        QTRY_VERIFY_WITH_TIMEOUT(pane(), paneTimeout);
        QCOMPARE(pane()->property("title").toString(), QStringLiteral("@bruno"));
        QVERIFY(highlighted(rowLabelled(QStringLiteral("@bruno"))));

        submitNewDm(QStringLiteral("MARIO"));
        QTRY_COMPARE(pane()->property("identity").toString(), QStringLiteral("dm-%1").arg(m_withMario));
    }

    void newMessageRefusedOrEmpty_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("snackbar");
        QTest::newRow("only spaces") << QStringLiteral("   ") << false;
        QTest::newRow("unknown user") << QStringLiteral("nessuno") << true;
    }

    void newMessageRefusedOrEmpty()
    {
        QFETCH(QString, typed);
        QFETCH(bool, snackbar);
        QVERIFY(showDesktop());
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        m_scene->click(rowLabelled(QStringLiteral("Calcetto")));
        QTRY_VERIFY_WITH_TIMEOUT(pane(), paneTimeout);
        submitNewDm(typed);
        if (snackbar)
            QTRY_COMPARE(notices.size(), 1);
        // Had the blank name been sent, the service's refusal would be shown by now.
        QVERIFY(waitForRequestsToEnd());
        QCOMPARE(notices.size(), snackbar ? 1 : 0);
        if (snackbar)
            QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Utente non trovato."));
        QCOMPARE(pane()->property("identity").toString(), QStringLiteral("dm-%1").arg(m_group));
    }

    // "Annulla" and Escape give no result; Enter in the field does not close the dialog.
    void dialogDismissals()
    {
        QVERIFY(showDesktop());
        m_scene->click(m_scene->find(QStringLiteral("newDmButton")));
        QTRY_VERIFY(inWindow("newDmUsername"));
        inWindow("newDmUsername")->setProperty("text", QStringLiteral("bruno"));
        QTest::keyClick(&m_scene->window(), Qt::Key_Return);
        QVERIFY(waitForRequestsToEnd());
        QVERIFY(inWindow("newDmUsername"));
        QVERIFY(!state()->property("hasSelection").toBool());
        m_scene->click(inWindow("dialogCancel"));
        QTRY_VERIFY(!inWindow("newDmUsername"));
        // Had the name been sent, its thread would be selected by now.
        QVERIFY(waitForRequestsToEnd());
        QVERIFY(!state()->property("hasSelection").toBool());
    }

    // A failed first load is silent and leaves the column blank; refresh tries again. A reload
    // that no longer lists the selected thread clears the selection.
    void loadsFailSilentlyAndDropGoneThreads()
    {
        signInAs("not-a-token");
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QVERIFY(showDesktop());
        QCOMPARE(threadRows().size(), 0);
        QVERIFY(placeholderShown());
        QCOMPARE(notices.size(), 0);

        const qint64 leaving = createGroup(QStringLiteral("Di passaggio"));
        signInAs(token("anna"));
        m_scene->click(m_scene->find(QStringLiteral("refreshButton")));
        QTRY_VERIFY(rowLabelled(QStringLiteral("Di passaggio")));
        m_scene->click(rowLabelled(QStringLiteral("Di passaggio")));
        QTRY_VERIFY_WITH_TIMEOUT(pane(), paneTimeout);

        const Settled left = actAs(token("anna"), QStringLiteral("dm/threads/%1/leave").arg(leaving));
        QVERIFY2(left.answer, qPrintable(left.failure));
        m_scene->click(m_scene->find(QStringLiteral("refreshButton")));
        QTRY_VERIFY(!rowLabelled(QStringLiteral("Di passaggio")));
        QVERIFY(!state()->property("hasSelection").toBool());
        QTRY_VERIFY(!pane());
        QVERIFY(placeholderShown());
    }

    // A reload that brings a thread with a new message to the top moves that one row: the
    // column keeps the threads it shows where they are, and its current row stays on its thread.
    void reloadKeepsTheColumnsPlace()
    {
        QList<qint64> groups;
        for (int n = 1; n <= 20; ++n)
            groups.append(createGroup(QStringLiteral("Gruppo %1").arg(n), "carla"));
        QVERIFY(!groups.contains(0));
        signInAs(token("carla"));
        QVERIFY(showDesktop());
        QTRY_COMPARE(threads()->rowCount(), 20);
        auto *list = qobject_cast<QQuickItem *>(m_scene->find(QStringLiteral("threadList")));
        QVERIFY(list);

        list->setProperty("currentIndex", 10);
        list->setProperty("contentY", 300);
        QTRY_VERIFY(list->property("contentY").toReal() == 300 && !list->property("moving").toBool());
        const auto topRow = [list] {
            int row = -1;
            QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, 10),
                                      Q_ARG(qreal, list->property("contentY").toReal() + 1));
            return row;
        };
        const qint64 topThread = threadIdAt(topRow());
        const qint64 currentThread = threadIdAt(10);
        // The thread at the bottom, out of sight, gets a message.
        const qint64 talking = threadIdAt(19);
        const Settled sent = sendAs(token("mario"), QStringLiteral("dm/threads/%1/messages").arg(talking),
                                    requestBody(QStringLiteral("body"), QStringLiteral("chi porta il pallone?")));
        QVERIFY2(sent.answer, qPrintable(sent.failure));

        QSignalSpy resets(threads(), &QAbstractItemModel::modelReset);
        QSignalSpy moves(threads(), &QAbstractItemModel::rowsMoved);
        m_scene->click(m_scene->find(QStringLiteral("refreshButton")));
        QTRY_COMPARE(threadIdAt(0), talking);
        QVERIFY(settled());
        QCOMPARE(threads()->rowCount(), 20);
        // The view applies model changes at its next layout, not when the model signals them.
        QTRY_COMPARE(list->property("currentIndex").toInt(), 11);
        QCOMPARE(threadIdAt(11), currentThread);
        QTRY_COMPARE(threadIdAt(topRow()), topThread);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(moves.size(), 1);
    }

    // The pane's slot is keyed on identity: the same identity changes its row in place (a new
    // title for the same pane), another one removes the row and inserts a new one.
    void paneSlotKeyedOnIdentity()
    {
        ChatPaneSlot slot;
        QAbstractItemModelTester tester(&slot, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&slot, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&slot, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&slot, &QAbstractItemModel::dataChanged);
        QSignalSpy empties(&slot, &ChatPaneSlot::emptyChanged);

        slot.show(QStringLiteral("dm-1"), 1, QStringLiteral("@mario"));
        QCOMPARE(slot.rowCount(), 1);
        QCOMPARE(slot.index(0).data(ChatPaneSlot::TitleRole).toString(), QStringLiteral("@mario"));
        slot.show(QStringLiteral("dm-1"), 1, QStringLiteral("@mario"));
        slot.show(QStringLiteral("dm-1"), 1, QStringLiteral("@mario2"));
        QCOMPARE(slot.index(0).data(ChatPaneSlot::TitleRole).toString(), QStringLiteral("@mario2"));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(changed.size(), 1);
        slot.show(QStringLiteral("dm-2"), 2, QStringLiteral("Calcetto"));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(slot.index(0).data(ChatPaneSlot::ConversationIdRole).toLongLong(), 2);
        slot.clear();
        QCOMPARE(slot.rowCount(), 0);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(empties.size(), 2);
    }
};

QTEST_MAIN(TestDmDesktop)
#include "test_dm_desktop.moc"
