// Work that waits for the first screen (the tray, the notifier) runs once, right after the first
// frame that shows a screen other than the start-up gate, and not before; where the gate stays
// (its error view, a window kept hidden), it runs after a few seconds all the same.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/first_screen.h"

namespace {

// A window with a stack as the app's has one: the gate first, the next screen beside it; or,
// for a start with nothing stored, that screen first.
std::unique_ptr<QQuickWindow> windowWithGate(QQmlEngine &engine, bool gateFirst)
{
    QQmlComponent component(&engine);
    component.setData(QByteArray("import QtQuick\n"
                                 "Window {\n"
                                 "  width: 200; height: 120; visible: true\n"
                                 "  Item {\n"
                                 "    objectName: \"navigationStack\"; anchors.fill: parent\n"
                                 "    property Item currentItem: ")
                          + (gateFirst ? "gate" : "login")
                          + "\n"
                            "    Rectangle { id: gate; objectName: \"gate\"; anchors.fill: parent; color: \"gray\" }\n"
                            "    Rectangle { id: login; objectName: \"login\"; anchors.fill: parent; color: \"white\"; visible: parent.currentItem === login }\n"
                            "  }\n"
                            "}\n",
                      QUrl(QStringLiteral("qrc:/test/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window)
        qWarning("%s", qPrintable(component.errorString()));
    return window;
}

// Has the window draw three more frames, then lets queued work run; false when a frame never
// came. `swaps` counts the window's swapped frames.
bool drawFrames(QQuickWindow &window, const int &swaps)
{
    for (int i = 0; i < 3; ++i) {
        const int before = swaps;
        window.update();
        if (!QTest::qWaitFor([&] { return swaps > before; }))
            return false;
    }
    QTest::qWait(50);
    return true;
}

// A window of the kind above whose work waits for the first screen: its swapped frames, the
// work's calls, and how many frames had been swapped at the last call.
struct Watched
{
    int swaps = 0;
    int calls = 0;
    int swapsAtCall = -1;
    std::unique_ptr<QQuickWindow> window; // last, so gone first
};

std::unique_ptr<Watched> watchFirstScreen(QQmlEngine &engine, bool gateFirst)
{
    auto watched = std::make_unique<Watched>();
    watched->window = windowWithGate(engine, gateFirst);
    if (!watched->window)
        return watched;
    Watched *w = watched.get();
    QObject::connect(w->window.get(), &QQuickWindow::frameSwapped, w->window.get(), [w] { ++w->swaps; }, Qt::DirectConnection);
    afterFirstScreen(w->window.get(), [w] {
        ++w->calls;
        w->swapsAtCall = w->swaps;
    });
    return watched;
}

} // namespace

class TestFirstScreen : public QObject
{
    Q_OBJECT

private slots:
    void runsOnceAfterTheFirstScreensFrame()
    {
        QQmlEngine engine;
        const std::unique_ptr<Watched> watched = watchFirstScreen(engine, true);
        QQuickWindow *window = watched->window.get();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        // Frames of the gate alone change nothing.
        QVERIFY(drawFrames(*window, watched->swaps));
        QCOMPARE(watched->calls, 0);

        auto *stack = window->findChild<QQuickItem *>(QStringLiteral("navigationStack"));
        auto *login = window->findChild<QQuickItem *>(QStringLiteral("login"));
        QVERIFY(stack && login);
        const int swapsBeforeLogin = watched->swaps;
        stack->setProperty("currentItem", QVariant::fromValue(login));
        QTRY_COMPARE(watched->calls, 1);
        QVERIFY2(watched->swapsAtCall > swapsBeforeLogin, "ran before a frame showed the screen");

        // And never again.
        QVERIFY(drawFrames(*window, watched->swaps));
        QCOMPARE(watched->calls, 1);
    }

    // Without the gate, the first frame shows the first screen.
    void runsAfterTheFirstFrameWithoutAGate()
    {
        QQmlEngine engine;
        const std::unique_ptr<Watched> watched = watchFirstScreen(engine, false);
        QQuickWindow *window = watched->window.get();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_COMPARE_WITH_TIMEOUT(watched->calls, 1, 1000); // well before the fallback's 3 s
        QVERIFY(watched->swapsAtCall >= 1);
        QVERIFY(drawFrames(*window, watched->swaps));
        QCOMPARE(watched->calls, 1);
    }

    void runsAfterAWhileWhereTheGateStays()
    {
        QQmlEngine engine;
        const std::unique_ptr<Watched> watched = watchFirstScreen(engine, true);
        QVERIFY(watched->window);
        QVERIFY(QTest::qWaitForWindowExposed(watched->window.get()));
        QTest::qWait(500);
        QCOMPARE(watched->calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(watched->calls, 1, 6000);
        QTest::qWait(200);
        QCOMPARE(watched->calls, 1);
    }
};

QTEST_MAIN(TestFirstScreen)
#include "test_first_screen.moc"
