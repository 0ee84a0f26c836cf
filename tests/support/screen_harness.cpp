#include "screen_harness.h"

#include <QDir>
#include <QTest>

#include "app/app_engine.h"
#include "app/app_fonts.h"

namespace {

const char harnessQml[] = R"QML(
import QtQuick
import QtQuick.Templates as T
import Murvo

Window {
    width: %2
    height: %3
    visible: true
    color: Theme.surface

    property var pushes: []

    T.StackView {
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

QQuickItem *findIn(QQuickItem *item, const QString &objectName, bool visibleOnly, QList<QQuickItem *> *all)
{
    if (!item || (visibleOnly && !item->isVisible()))
        return nullptr;
    if (item->objectName() == objectName) {
        if (!all)
            return item;
        all->append(item);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findIn(child, objectName, visibleOnly, all))
            return found;
    }
    return nullptr;
}

} // namespace

ScreenHarness::ScreenHarness(const QString &screenType, int width, int height)
{
    static bool fontsInstalled = false;
    if (!fontsInstalled) {
        installAppFonts();
        fontsInstalled = true;
    }
    configureEngine(m_engine);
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
    QQuickItem *bottom = nullptr;
    QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem *, bottom), Q_ARG(int, 0));
    return bottom;
}

QQuickItem *ScreenHarness::find(const QString &objectName, QQuickItem *root) const
{
    return findIn(root ? root : (m_window ? m_window->contentItem() : nullptr), objectName, false, nullptr);
}

QQuickItem *ScreenHarness::findVisible(const QString &objectName, QQuickItem *root) const
{
    return findIn(root ? root : (m_window ? m_window->contentItem() : nullptr), objectName, true, nullptr);
}

QList<QQuickItem *> ScreenHarness::findAllVisible(const QString &objectName, QQuickItem *root) const
{
    QList<QQuickItem *> all;
    findIn(root ? root : (m_window ? m_window->contentItem() : nullptr), objectName, true, &all);
    return all;
}

void ScreenHarness::click(QQuickItem *item)
{
    if (!item || !m_window)
        return;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void ScreenHarness::typeText(QQuickItem *field, const QString &text)
{
    if (!field)
        return;
    field->forceActiveFocus();
    field->setProperty("text", text);
}

void ScreenHarness::pressEnter(QQuickItem *field)
{
    if (!field || !m_window)
        return;
    field->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return);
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
    QVariant pushed;
    const QUrl url(QStringLiteral("qrc:/Murvo/%1.qml").arg(screenType));
    QMetaObject::invokeMethod(m_window, "openOnTop", Q_RETURN_ARG(QVariant, pushed), Q_ARG(QVariant, url),
                              Q_ARG(QVariant, properties));
    return pushed.value<QQuickItem *>();
}

void ScreenHarness::saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("MURVO_SCREENSHOT_DIR");
    if (folder.isEmpty() || !m_window)
        return;
    QTest::qWait(300); // let animations (the floating labels, the snackbar) settle
    QDir().mkpath(folder);
    m_window->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

bool ScreenHarness::pullDown(QQuickItem *list, int distance)
{
    const QPoint start = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(window(), start + QPoint(0, distance * step / 20), 16);
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, distance), 16);
    return QTest::qWaitFor([list] { return list->property("verticalOvershoot").toReal() == 0.0; });
}
