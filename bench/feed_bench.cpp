// The desktop chat pane (1280x800) and then the phone chat (420x800) over a thread of 10,000
// messages: the cost of each "Carica precedenti" once its answer is in (the model change and
// the list's relayout, and up to the next frame), the frame times while scrolling the whole
// history up and back down, and the resident memory with everything loaded. Prints figures;
// never passes or fails.

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "app_harness.h"
#include "bench_support.h"
#include "feed/message_list_model.h"
#include "qml_scene.h"
#include "service_calls.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// Loads the whole thread into the view with "Carica precedenti", then scrolls it through; false
// when the view never showed its first page.
bool measure(const char *name, const QByteArray &qml, QSize size, int total)
{
    std::printf("%s (%dx%d)\n", name, size.width(), size.height());
    const long rssBefore = residentKb();
    QmlScene scene(qml, size);
    if (!scene.ready())
        return false;
    QQuickWindow &window = scene.window();
    // The pane is handed its feed; the phone chat holds its own.
    QObject *feed = scene.root()->property("feed").value<QObject *>();
    if (!feed)
        feed = childOfClass(scene.root(), "MessageFeed");
    auto *model = feed->property("messages").value<QAbstractItemModel *>();
    QQuickItem *list = scene.find(QStringLiteral("messageList"));
    if (!QTest::qWaitFor([&] { return !feed->property("loading").toBool() && model->rowCount() > 0; }, 30000))
        return false;
    QTest::qWait(200);

    // One prepend: from the model's announcement to the end of everyone's handling of it (the
    // list's own and the view's keeping of the reading position), then to the next frame.
    QElapsedTimer clock;
    QList<double> insertMs, frameMs;
    bool waitingForFrame = false;
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, [&] { clock.start(); });
    // The view also lays the list out again in the polish before the frame; that part is in
    // "until next frame" with the drawing.
    // The count is announced last, after the list and the view have taken the rows in.
    QObject::connect(qobject_cast<MessageListModel *>(model), &MessageListModel::countChanged, [&] {
        if (!clock.isValid())
            return;
        insertMs.append(clock.nsecsElapsed() / 1e6);
        waitingForFrame = true;
    });
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        if (waitingForFrame) {
            frameMs.append(clock.nsecsElapsed() / 1e6);
            waitingForFrame = false;
            clock.invalidate();
        }
    });

    QQuickItem *older = scene.find(QStringLiteral("loadOlderButton"));
    while (model->rowCount() < total) {
        const int before = model->rowCount();
        list->setProperty("contentY", list->property("originY")); // reading at the top, as one does
        scene.click(older);
        if (!QTest::qWaitFor([&] { return model->rowCount() > before; }, 20000)) {
            std::printf("no older page after %d messages\n", before);
            break;
        }
        (void)runUntil([&] { return !waitingForFrame; }, 1000); // counted as it is, late or not
    }
    std::printf("loaded %d messages, %lld prepends\n", model->rowCount(), (long long)insertMs.size());
    printFigures("prepend: model + layout", insertMs);
    printFigures("prepend: until next frame", frameMs);

    // Scrolling: a step of 240 px per frame (two wheel notches) from the end to the start and
    // back; each figure is the time from moving the view to the frame that shows it.
    waitingForFrame = false; // the prepends are over: their frame counter stays out of the way
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTest::qWait(50);
    QList<double> scrollMs = scrollToEdge(window, list, true);
    const qsizetype upFrames = scrollMs.size();
    scrollMs += scrollToEdge(window, list, false);
    printFigures("scroll frames (both ways)", scrollMs);
    std::printf("scroll frames up %lld, down %lld\n", (long long)upFrames, (long long)(scrollMs.size() - upFrames));

    std::printf("rss with all loaded: %ld kB (before the view: %ld kB, peak %ld kB)\n", residentKb(), rssBefore,
                residentKb("VmHWM:"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int total = countFromEnvironment("MURVO_BENCH_MESSAGES", 10000);

    BenchWorld world;
    if (!world.start())
        return 1;
    const QByteArray anna = registerUser(QStringLiteral("anna"));
    registerUser(QStringLiteral("bruno"));
    QElapsedTimer seeding;
    seeding.start();
    const SeededThread thread = seedThread(world.storeDir(), anna, total);
    std::printf("seeded %d messages in %lld ms\n", total, (long long)seeding.elapsed());
    world.storeSession(anna);

    if (!measure("desktop chat pane",
                 QStringLiteral("ChatPane { title: \"@bruno\"; me: \"anna\"; "
                                "conversation: ThreadConversation { threadId: Number(%1) } }").arg(thread.threadId).toUtf8(),
                 QSize(1280, 800), total))
        return 1;
    if (!measure("phone chat", QStringLiteral("ChatScreen { threadId: %1; title: \"@bruno\" }").arg(thread.threadId).toUtf8(),
                 QSize(420, 800), total))
        return 1;
    std::printf("goals: prepend < 5 ms, p95 frame < 16 ms, rss < 160 MB\n");
    return 0;
}
