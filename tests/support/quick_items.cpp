/*
 * Finds items in a Qt Quick visual tree, drives them with simulated mouse and key events, and
 * saves pictures of their window. Both finders share one recursive walk and differ only in whether
 * they hand it a list to fill. Clicks and key presses go through the window an item belongs to, so
 * an item outside a window gets neither; text is set directly as a property instead.
 */
#include "quick_items.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Appends to `all` when given; otherwise stops at the first match and returns it.
QQuickItem *walk(QQuickItem *item, const QString &objectName, bool visibleOnly, QList<QQuickItem *> *all)
{
    if (!item || (visibleOnly && !item->isVisible()))
        return nullptr;
    if (item->objectName() == objectName) {
        if (!all)
            return item;
        all->append(item);
    }
    // When collecting, a match does not end the descent: its own children are searched too, and
    // walk returns null at each level so the loop covers every sibling. In a single search the
    // first match climbs straight back up.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = walk(child, objectName, visibleOnly, all))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly)
{
    return walk(root, objectName, visibleOnly, nullptr);
}

QList<QQuickItem *> findItems(QQuickItem *root, const QString &objectName, bool visibleOnly)
{
    QList<QQuickItem *> all;
    walk(root, objectName, visibleOnly, &all);
    return all;
}

QQuickItem *keyTarget(QQuickItem *control)
{
    if (!control)
        return nullptr;
    // A control without this property yields an invalid QVariant, which converts to null, so the
    // control itself is returned.
    auto *input = control->property("input").value<QQuickItem *>();
    return input ? input : control;
}

bool clickItem(QQuickItem *item)
{
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void typeInto(QQuickItem *field, const QString &text)
{
    if (!field)
        return;
    field->forceActiveFocus();
    field->setProperty("text", text);
}

void pressEnterIn(QQuickItem *field)
{
    if (!field || !field->window())
        return;
    field->forceActiveFocus();
    QTest::keyClick(field->window(), Qt::Key_Return);
}

void saveScreenshot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("MURVO_SCREENSHOT_DIR");
    if (folder.isEmpty() || !window)
        return;
    QTest::qWait(400); // lets fades, floating labels and the snackbar end: this only makes a picture
    QDir().mkpath(folder);
    window->grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
