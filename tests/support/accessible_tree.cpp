/*
 * Takes a snapshot of a window's accessibility tree as a flat list and offers checks, a text dump
 * and searches over it. The walk is depth first, and each node stores its depth and the index of
 * its parent in that list. A parent therefore always comes before its children, which the subtree
 * search relies on. The indexes refer to the full list, so a filtered result must not be passed on
 * to descendantsOf.
 */
#include "accessible_tree.h"

#include <QAccessibleActionInterface>
#include <QMetaEnum>
#include <QQuickWindow>
#include <QSet>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

void switchAccessibilityOn()
{
    // Without a platform integration, or with one that has no accessibility support, this does
    // nothing; repeated calls are harmless too.
    QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformAccessibility *accessibility = platform ? platform->accessibility() : nullptr;
    if (accessibility && !accessibility->isActive())
        accessibility->setActive(true); // tells every control, as a reader starting up would
}

namespace {

QString roleName(QAccessible::Role role)
{
    static const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char *key = roles.valueToKey(role);
    // Values without an enum key are printed in hex, for example Role0x10000.
    return key ? QString::fromLatin1(key) : QStringLiteral("Role0x%1").arg(int(role), 0, 16);
}

bool isControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
        return true;
    default:
        return false;
    }
}

// Roles that tell a user nothing about how to operate an element. None is also a control role, so
// the two lists must stay disjoint.
bool isGenericRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
    case QAccessible::Whitespace:
    case QAccessible::Separator:
    case QAccessible::LayeredPane:
    case QAccessible::Window:
    case QAccessible::Row:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

// These need a name although they need not be interactive.
bool announcesItself(QAccessible::Role role)
{
    return role == QAccessible::Dialog || role == QAccessible::PopupMenu || role == QAccessible::AlertMessage;
}

void walk(QAccessibleInterface *iface, int depth, int parentIndex, QList<AccessibleNode> &nodes,
          QSet<QAccessibleInterface *> &seen)
{
    // An interface reachable by two paths is recorded once, and a cycle cannot recurse forever.
    if (!iface || !iface->isValid() || seen.contains(iface))
        return;
    seen.insert(iface);

    const QAccessible::State state = iface->state();
    // Returning here drops the whole subtree, unlike the offscreen case below.
    if (state.invisible)
        return;

    // An offscreen element is left out but its children are still visited, and they attach to the
    // nearest recorded ancestor. With a window at index 0 and an offscreen list in it, a visible
    // item of that list gets parentIndex 0 and depth 1.
    int ownIndex = parentIndex;
    if (!state.offscreen) {
        AccessibleNode node;
        node.role = iface->role();
        node.name = iface->text(QAccessible::Name);
        node.description = iface->text(QAccessible::Description);
        node.state = state;
        node.rect = iface->rect();
        if (QAccessibleActionInterface *actions = iface->actionInterface())
            node.actions = actions->actionNames();
        node.object = iface->object();
        node.depth = depth;
        node.parentIndex = parentIndex;
        nodes.append(node);
        ownIndex = int(nodes.size()) - 1;
    }

    const int count = iface->childCount();
    // An unchanged index means this element was not recorded, so its children do not go one level
    // deeper.
    for (int i = 0; i < count; ++i)
        walk(iface->child(i), ownIndex == parentIndex ? depth : depth + 1, ownIndex, nodes, seen);
}

} // namespace

bool AccessibleNode::pressable() const
{
    return actions.contains(QAccessibleActionInterface::pressAction())
        || actions.contains(QAccessibleActionInterface::toggleAction());
}

// Gives text such as: Button "Send" (ClassName, objectName), with the bracketed part only when
// there is an object.
QString AccessibleNode::describe() const
{
    QString what = roleName(role) + QStringLiteral(" \"") + name + QLatin1Char('"');
    if (object) {
        what += QStringLiteral(" (") + QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            what += QStringLiteral(", ") + object->objectName();
        what += QLatin1Char(')');
    }
    return what;
}

QList<AccessibleNode> accessibleTree(QQuickWindow *window)
{
    QList<AccessibleNode> nodes;
    if (!window)
        return nodes;
    switchAccessibilityOn();
    QSet<QAccessibleInterface *> seen;
    // The root has parent -1, the value that ends every climb through parentIndex.
    walk(QAccessible::queryAccessibleInterface(window), 0, -1, nodes, seen);
    return nodes;
}

// One element can yield two entries: a focusable Grouping without a name is reported for both its
// name and its role. An unnamed Dialog that is neither focusable nor pressable is reported for its
// name only. An empty list means no problem was found.
QStringList accessibilityProblems(const QList<AccessibleNode> &nodes)
{
    QStringList problems;
    for (const AccessibleNode &node : nodes) {
        // Static text that can merely take focus does not count as interactive; it does once it
        // has a press or toggle action.
        const bool interactive = isControlRole(node.role) || node.pressable()
                                 || (node.state.focusable && node.role != QAccessible::StaticText);
        if (!interactive && !announcesItself(node.role))
            continue;
        // For password fields a non-blank description is accepted in place of the name.
        const bool passwordLabelled = node.role == QAccessible::EditableText && node.state.passwordEdit
                                      && !node.description.trimmed().isEmpty();
        if (node.name.trimmed().isEmpty() && !passwordLabelled)
            problems.append(QStringLiteral("no name: ") + node.describe());
        if (interactive && isGenericRole(node.role))
            problems.append(QStringLiteral("generic role: ") + node.describe());
    }
    return problems;
}

QString dumpAccessibleTree(const QList<AccessibleNode> &nodes)
{
    QString dump;
    for (const AccessibleNode &node : nodes) {
        dump += QString(node.depth * 2, QLatin1Char(' ')) + node.describe();
        if (!node.description.isEmpty())
            dump += QStringLiteral(" \"") + node.description + QLatin1Char('"');
        if (node.state.focusable)
            dump += QStringLiteral(" focusable");
        if (node.state.focused)
            dump += QStringLiteral(" focused");
        if (node.state.disabled)
            dump += QStringLiteral(" disabled");
        if (!node.actions.isEmpty())
            dump += QStringLiteral(" [") + node.actions.join(QLatin1Char(',')) + QLatin1Char(']');
        dump += QLatin1Char('\n');
    }
    return dump;
}

// The match is exact and case-sensitive, and all nodes sharing the name are returned in tree
// order.
QList<AccessibleNode> nodesNamed(const QList<AccessibleNode> &nodes, const QString &name)
{
    QList<AccessibleNode> found;
    for (const AccessibleNode &node : nodes) {
        if (node.name == name)
            found.append(node);
    }
    return found;
}

QList<AccessibleNode> nodesFor(const QList<AccessibleNode> &nodes, const QObject *object)
{
    QList<AccessibleNode> found;
    for (const AccessibleNode &node : nodes) {
        // The null test keeps a null argument from matching nodes that have no object.
        if (object && node.object == object)
            found.append(node);
    }
    return found;
}

// The node itself is not included, and an index out of range gives an empty list.
QList<AccessibleNode> descendantsOf(const QList<AccessibleNode> &nodes, int index)
{
    QList<AccessibleNode> found;
    if (index < 0 || index >= nodes.size())
        return found;
    for (int i = index + 1; i < nodes.size(); ++i) {
        int ancestor = nodes.at(i).parentIndex;
        // Parents have smaller indexes, so the climb always ends. With parents -1, 0, 1, 1, 0 and
        // index 1, nodes 2 and 3 stop at 1 and are kept; node 4 stops at 0 and ends the search.
        while (ancestor > index)
            ancestor = nodes.at(ancestor).parentIndex;
        if (ancestor != index)
            break; // depth first: the first node outside the subtree ends it
        found.append(nodes.at(i));
    }
    return found;
}
