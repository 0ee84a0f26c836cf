#pragma once

#include <QList>
#include <QString>

class QQuickItem;
class QQuickWindow;

// What every view test does with the items of a Qt Quick window: find them, click them, and
// keep a picture of the window.

// Items by objectName under root, walking the visual tree (a ListView's or a Repeater's
// delegates are not QObject children of it); visibleOnly passes over hidden items and
// everything inside them. The first in tree order, or null.
QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = false);
QList<QQuickItem *> findItems(QQuickItem *root, const QString &objectName, bool visibleOnly = false);

// The item that takes the keys for a control: a text field's editor (its `input`), or the
// control itself. Null for null.
QQuickItem *keyTarget(QQuickItem *control);

// A left click at the item's centre, through its window, as the user makes it. False, with
// nothing sent, when there is no item or it is in no window.
bool clickItem(QQuickItem *item);

// Gives the field the keyboard and sets its text at once (a window takes no string in one
// event); and Return in the field, as the user presses it.
void typeInto(QQuickItem *field, const QString &text);
void pressEnterIn(QQuickItem *field);

// A picture of the window for a person to look at, saved as <name>.png only when
// MURVO_SCREENSHOT_DIR names a folder; never part of a verdict.
void saveScreenshot(QQuickWindow *window, const QString &name);
