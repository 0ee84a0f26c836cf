#include "app/first_screen.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <memory>
#include <utility>

namespace {

constexpr int latestMs = 3000;

QQuickItem *currentScreen(QQuickItem *stack)
{
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

} // namespace

void afterFirstScreen(QQuickWindow *window, std::function<void()> then)
{
    if (!window)
        return;
    auto *stack = window->findChild<QQuickItem *>(QStringLiteral("navigationStack"));
    // A start with a stored session shows the gate first, while it reads and checks it; any
    // other item is a screen of its own.
    QQuickItem *first = currentScreen(stack);
    const QPointer<QQuickItem> gate = first && first->objectName() == QStringLiteral("gate") ? first : nullptr;
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    auto *timer = new QTimer(window);
    timer->setSingleShot(true);
    const auto runOnce = [pending, timer] {
        timer->deleteLater();
        if (auto work = std::exchange(*pending, nullptr))
            work();
    };
    QObject::connect(timer, &QTimer::timeout, window, runOnce);
    timer->start(latestMs);
    // As the frame probe does: the content is looked at while the scene is synchronised (the GUI
    // thread is blocked then, whichever thread renders), and the swap after that is the first
    // one showing it. The work itself is queued to the GUI thread.
    auto screenSynced = std::make_shared<std::atomic<bool>>(false);
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    *connections << QObject::connect(window, &QQuickWindow::afterSynchronizing, window,
                                     [screenSynced, stack = QPointer<QQuickItem>(stack), gate] {
        if (!screenSynced->load() && currentScreen(stack) != gate)
            screenSynced->store(true);
    }, Qt::DirectConnection);
    *connections << QObject::connect(window, &QQuickWindow::frameSwapped, window, [screenSynced, window, pending, connections, runOnce] {
        if (!screenSynced->load())
            return;
        for (const QMetaObject::Connection &connection : std::as_const(*connections))
            QObject::disconnect(connection);
        QMetaObject::invokeMethod(window, [pending, runOnce] {
            if (*pending)
                runOnce();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}
