#pragma once

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

class QQuickWindow;

// What a screen reader is told about a window, read in-process through the same
// QAccessibleInterface tree that the platform bridge (AT-SPI on Linux) walks.
//
// Under the offscreen platform no reader ever asks, so QAccessible::isActive() stays false, and
// the Qt Quick controls then skip their names and states (QAccessible::setActive(true) alone
// does not help: it only tells the controls, which still see isActive() false and set no name).
// switchAccessibilityOn() turns on the platform's own accessibility, as AT-SPI does when a
// reader starts, so the controls behave exactly as they do for a user. Call it before the
// window is made (initTestCase): controls built afterwards set themselves up as they are built,
// as for a reader that was running when the app started. Controls that already exist are told
// at once, but Qt 6.4 then puts back their default role over one set in QML (a chip read as a
// button), as it does for a reader started after the app. accessibleTree() calls it too, for
// the names; the switch stays on for the rest of the process.
void switchAccessibilityOn();

// One node of the tree as the user's screen reader would meet it.
struct AccessibleNode
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
    QRect rect;                 // in screen coordinates
    QStringList actions;        // from QAccessibleActionInterface (press, toggle, setFocus, ...)
    QPointer<QObject> object;   // the item (or window) behind the node
    int depth = 0;              // 0 for the window
    int parentIndex = -1;       // index of the parent node in the list, -1 for the window

    bool pressable() const;     // offers the press or toggle action
    QString describe() const;   // "Button \"Aggiorna\" (IconButton_QMLTYPE_12, objectName)" for messages
};

// The window's nodes, depth first in the tree's own order, the window itself first. Only what
// can be seen is listed: a node whose state says invisible is left out with everything under
// it (Qt marks items that are hidden, fully transparent or without a window); a node that lies
// outside the window (offscreen, e.g. a list row scrolled away) is left out itself, but its
// children are still visited, since they may lie inside.
QList<AccessibleNode> accessibleTree(QQuickWindow *window);

// The rule every screen must pass. A node is INTERACTIVE when
//   - its role is one a user acts on: Button, CheckBox, RadioButton, PageTab, MenuItem,
//     ComboBox, EditableText, SpinBox, Slider, Dial, ScrollBar, Link, ButtonMenu,
//     ButtonDropDown, ListItem, or
//   - it offers the press or toggle action, or
//   - its state says focusable, unless it is StaticText (Qt calls every text focusable for
//     caret browsing; plain labels are not controls).
// A node ANNOUNCES ITSELF when its role is Dialog, PopupMenu or AlertMessage (a dialog, a sheet,
// a drop-down's menu, the snackbar, an error box).
// Every interactive or announcing node must have a name that is not blank. The one exception
// is a password field: Qt never names one (so that a name cannot give the password away), and
// it must carry its label in its description instead. An interactive node must also have a
// specific role: a generic one (NoRole, Client, Pane, Grouping, StaticText, Graphic, Whitespace,
// Separator, LayeredPane, Window, Row, Cell) means a screen reader cannot tell what the control
// is. Disabled controls are held to the same rule: a reader still lists them.
//
// Labels (PlainText) are read as StaticText named by their text; a control that is named by its
// own labels (a button, a list tile) hides them with Accessible.ignored, so that a row reads as
// one item.
// Returns one line per offending node (empty: no problems), each naming the node by
// describe().
QStringList accessibilityProblems(const QList<AccessibleNode> &nodes);

// The whole list, indented, one node a line: for a failure message.
QString dumpAccessibleTree(const QList<AccessibleNode> &nodes);

// The nodes with exactly this name, and the nodes that stand for this object.
QList<AccessibleNode> nodesNamed(const QList<AccessibleNode> &nodes, const QString &name);
QList<AccessibleNode> nodesFor(const QList<AccessibleNode> &nodes, const QObject *object);
// The nodes under nodes[index] (its descendants), in order.
QList<AccessibleNode> descendantsOf(const QList<AccessibleNode> &nodes, int index);
