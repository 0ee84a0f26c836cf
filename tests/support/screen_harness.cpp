#include "screen_harness.h"

#include <QDir>
#include <QTest>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "quick_items.h"

namespace {

// %1 is the screen's type, %2 and %3 the window's width and height. The recorder treats replace as
// a push and ignores clear, so the screen under test is never removed by its own navigation and
// stays at index 0.
const char harnessQml[] = R"QML(
import QtQuick
import Murvo

Window {
    width: %2
    height: %3
    visible: true
    color: Theme.surface

    property var pushes: []

    ScreenStack {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        initialItem: %1 {}
    }

    Item {
        id: recorder
        function push(url, properties) {
            pushes = pushes.concat([{ url: url.toString(), properties: properties }])
            stack.push(standIn, properties)
        }
        function replace(entry, url, properties) { push(url, properties) }
        function clear() {}
    }

    Component {
        id: standIn
        Rectangle {
            objectName: "pushedPage"
            color: "black"
            property var threadId
            property string title
            property var serverId
            property var channelId
            property string name
        }
    }

    function popTop() { stack.pop() }
    function openOnTop(url, properties) { return stack.push(url, properties) }

    Component.onCompleted: Navigation.stack = recorder
}
)QML";

} // namespace

ScreenHarness::ScreenHarness(const QString &screenType, int width, int height)
{
    static bool fontsInstalled = false;
    if (!fontsInstalled) {
        installAppFonts();
        fontsInstalled = true;
    }
    configureEngine(m_engine);
    // Each arg() fills the lowest-numbered marker left, so the order of the calls must follow %1,
    // %2, %3.
    const QString source = QString::fromUtf8(harnessQml).arg(screenType).arg(width).arg(height);
    m_engine.loadData(source.toUtf8(), QUrl(QStringLiteral("qrc:/screen_harness.qml")));
    if (!m_engine.rootObjects().isEmpty())
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (m_window)
        if (!QTest::qWaitForWindowExposed(m_window))
            qWarning("the screen window was never exposed");
}

QQuickItem *ScreenHarness::screen() const
{
    if (!m_window)
        return nullptr;
    auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("navigationStack"));
    if (!stack)
        return nullptr;
    // Stays null if the call cannot be made.
    QQuickItem *bottom = nullptr;
    QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem *, bottom), Q_ARG(int, 0));
    return bottom;
}

QVariantList ScreenHarness::pushes() const
{
    return m_window ? m_window->property("pushes").toList() : QVariantList();
}

int ScreenHarness::stackDepth() const
{
    auto *stack = m_window ? m_window->findChild<QQuickItem *>(QStringLiteral("navigationStack")) : nullptr;
    return stack ? stack->property("depth").toInt() : 0;
}

void ScreenHarness::popPushed()
{
    if (m_window)
        QMetaObject::invokeMethod(m_window, "popTop");
}

QQuickItem *ScreenHarness::openOnTop(const QString &screenType, const QVariantMap &properties)
{
    if (!m_window)
        return nullptr;
    // An untyped QML function takes and returns QVariant, so both arguments and the result have to
    // be declared as such for the call to match. This path goes to the stack itself, not the
    // recorder, and so adds nothing to pushes().
    QVariant pushed;
    const QUrl url(QStringLiteral("qrc:/Murvo/%1.qml").arg(screenType));
    QMetaObject::invokeMethod(m_window, "openOnTop", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, properties));
    return pushed.value<QQuickItem *>();
}

void ScreenHarness::saveScreenshot(const QString &name)
{
    ::saveScreenshot(m_window, name);
}

bool ScreenHarness::pullDown(QQuickItem *list, int distance)
{
    const QPoint start = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, start);
    // Moves in 20 steps, 16 ms apart, so the list sees a drag and not a jump. For a distance of
    // 200 the pointer advances 10 pixels a step; multiplying before dividing makes step 20 land
    // exactly on the full distance.
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(window(), start + QPoint(0, distance * step / 20), 16);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, distance), 16);
    // verticalOvershoot is how far a Flickable is dragged past its bounds, so zero means the list
    // is back at rest.
    return QTest::qWaitFor([list] { return list->property("verticalOvershoot").toReal() == 0.0; });
}
