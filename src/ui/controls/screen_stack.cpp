/*
 * Keeps a list of screens, bottom first, and shows only the last. A push or replace makes the new
 * screen before it touches the list, so a failure leaves the list as it was. Changes then run in
 * one order: entries are trimmed or added, showTop() settles visibility, focus and the top's
 * signals, and depthChanged comes last. A screen's attached object, where one exists, is told its
 * place as the screen enters and leaves.
 */
#include "screen_stack.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>

ScreenStackAttached::ScreenStackAttached(QObject *screen)
    : QObject(screen)
{
    // A screen asks for its place while it is being made, when the stack already holds it.
    if (auto *item = qobject_cast<QQuickItem *>(screen))
        if (auto *stack = qobject_cast<ScreenStack *>(item->parentItem())) {
            m_view = stack;
            // For a screen still being made this gives -1: its parent is set, but add() has not
            // listed it yet. add() then supplies the index through place().
            m_index = stack->indexOf(item);
        }
}

void ScreenStackAttached::place(ScreenStack *view, int index)
{
    if (m_view != view) {
        m_view = view;
        emit viewChanged();
    }
    if (m_index != index) {
        m_index = index;
        emit indexChanged();
    }
}

namespace {

ScreenStackAttached *existingAttached(QQuickItem *screen)
{
    // Passing false looks the attached object up without creating one for screens that never asked
    // for it.
    return screen ? qobject_cast<ScreenStackAttached *>(qmlAttachedPropertiesObject<ScreenStack>(screen, false))
                  : nullptr;
}

} // namespace

ScreenStack::ScreenStack(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The top screen keeps the keyboard focus it had when it is covered and uncovered again.
    setFlag(ItemIsFocusScope);
}

ScreenStack::~ScreenStack()
{
    // Screens the stack made are its children and go with it; the others go back.
    for (const Entry &entry : std::as_const(m_entries))
        if (!entry.owned && entry.item)
            entry.item->setParentItem(entry.formerParent);
}

ScreenStackAttached *ScreenStack::qmlAttachedProperties(QObject *object)
{
    return new ScreenStackAttached(object);
}

QQuickItem *ScreenStack::currentItem() const
{
    // Also null when the top screen was destroyed from outside, since entries hold QPointers.
    return m_entries.isEmpty() ? nullptr : m_entries.constLast().item.data();
}

QQuickItem *ScreenStack::get(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).item.data() : nullptr;
}

int ScreenStack::indexOf(QQuickItem *screen) const
{
    if (!screen)
        return -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).item == screen)
            return i;
    return -1;
}

QQuickItem *ScreenStack::push(const QVariant &screen, const QVariantMap &properties)
{
    // Read before the list changes, so that showTop() can tell whether the top is a different
    // screen.
    QQuickItem *formerTop = currentItem();
    Entry made;
    if (!make(screen, properties, made))
        return nullptr;
    add(made);
    showTop(formerTop);
    emit depthChanged();
    return currentItem();
}

QQuickItem *ScreenStack::replace(QQuickItem *entry, const QVariant &screen, const QVariantMap &properties)
{
    const int index = indexOf(entry);
    if (index < 0) {
        qWarning("ScreenStack: cannot replace a screen that is not in the stack");
        return nullptr;
    }
    QQuickItem *formerTop = currentItem();
    Entry made;
    if (!make(screen, properties, made))
        return nullptr;
    // With A, B, C in the stack, replacing B trims to 1, which closes C and then B, and adding D
    // leaves A, D.
    trimTo(index);
    add(made);
    showTop(formerTop);
    emit depthChanged();
    return currentItem();
}

void ScreenStack::pop(QQuickItem *down)
{
    int keep = depth() - 1;
    if (down) {
        const int index = indexOf(down);
        if (index < 0) {
            qWarning("ScreenStack: cannot pop down to a screen that is not in the stack");
            return;
        }
        keep = index + 1;
    }
    // With A, B, C, pop() keeps 2 and pop(A) keeps 1, while pop(C) would keep all 3 and so does
    // nothing. A single screen gives 0 and an empty stack -1, both refused here.
    if (keep < 1 || keep >= depth())
        return;
    QQuickItem *formerTop = currentItem();
    trimTo(keep);
    showTop(formerTop);
    emit depthChanged();
}

void ScreenStack::clear()
{
    if (m_entries.isEmpty())
        return;
    QQuickItem *formerTop = currentItem();
    trimTo(0);
    showTop(formerTop);
    emit depthChanged();
}

void ScreenStack::componentComplete()
{
    QQuickItem::componentComplete();
    // The value is used only here, so setting initialItem after completion pushes nothing.
    if (m_initialItem.isValid() && !m_initialItem.isNull())
        push(m_initialItem);
}

void ScreenStack::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no work, as the screens' positions are relative to the stack.
    if (newGeometry.size() != oldGeometry.size())
        for (const Entry &entry : std::as_const(m_entries))
            fit(entry.item);
}

// Tries the value as an item, then as a component, then as a url or its text. On success the
// screen is parented to the stack and sized but not yet listed: the caller must pass the entry to
// add().
bool ScreenStack::make(const QVariant &screen, const QVariantMap &properties, Entry &made)
{
    if (auto *item = qobject_cast<QQuickItem *>(screen.value<QObject *>())) {
        if (indexOf(item) >= 0) {
            qWarning("ScreenStack: a screen cannot be in the stack twice");
            return false;
        }
        // The former parent has to be noted before setParentItem() below overwrites it.
        made = Entry{item, false, item->parentItem()};
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            item->setProperty(it.key().toUtf8().constData(), it.value());
        item->setParentItem(this);
        fit(item);
        return true;
    }

    QQmlComponent *component = qobject_cast<QQmlComponent *>(screen.value<QObject *>());
    if (!component) {
        const QUrl url = screen.userType() == QMetaType::QUrl ? screen.toUrl() : QUrl(screen.toString());
        if (url.isEmpty()) {
            qWarning("ScreenStack: not a screen: %s", qPrintable(screen.toString()));
            return false;
        }
        component = componentFor(url);
    }
    if (!component || !component->isReady()) {
        qWarning("ScreenStack: the screen cannot be made: %s",
                 component ? qPrintable(component->errorString()) : "no QML engine");
        return false;
    }

    // A component declared in QML is created in its own context, so the ids around it stay in
    // reach; one loaded from a url has none and gets the stack's.
    QQmlContext *context = component->creationContext() ? component->creationContext() : qmlContext(this);
    // Creation is split in two so that parent, size and initial properties are in place before
    // completeCreate() runs the screen's completion handlers.
    QObject *object = component->beginCreate(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning("ScreenStack: the screen is not an item: %s", qPrintable(component->errorString()));
        if (object)
            component->completeCreate();
        delete object;
        return false;
    }
    // The stack owns what it made: script code that holds the screen must not collect it.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    fit(item);
    if (!properties.isEmpty())
        component->setInitialProperties(item, properties);
    component->completeCreate();
    made = Entry{item, true, nullptr};
    return true;
}

QQmlComponent *ScreenStack::componentFor(const QUrl &url)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return nullptr;
    const QUrl resolved = qmlContext(this) ? qmlContext(this)->resolvedUrl(url) : url;
    // A reference into the hash: a new url inserts a null pointer that is filled in place, and
    // later pushes of that url reuse the component.
    QQmlComponent *&component = m_components[resolved];
    if (!component)
        component = new QQmlComponent(engine, resolved, QQmlComponent::PreferSynchronous, this);
    return component;
}

void ScreenStack::add(Entry entry)
{
    m_entries.append(entry);
    if (ScreenStackAttached *attached = existingAttached(entry.item))
        attached->place(this, int(m_entries.size()) - 1);
}

void ScreenStack::dismiss(const Entry &entry)
{
    QQuickItem *item = entry.item;
    if (!item)
        return;
    if (ScreenStackAttached *attached = existingAttached(item))
        attached->place(nullptr, -1);
    item->setVisible(false);
    if (entry.owned) {
        // Later, not now: the screen may be the one whose handler asked to close it.
        item->setParentItem(nullptr);
        item->deleteLater();
    } else {
        item->setParentItem(entry.formerParent);
    }
}

void ScreenStack::trimTo(int depth)
{
    // Closes from the top down. Each entry leaves the list before dismiss() runs, so handlers set
    // off by place() no longer find it there.
    while (m_entries.size() > depth)
        dismiss(m_entries.takeLast());
}

void ScreenStack::showTop(QQuickItem *formerTop)
{
    QQuickItem *top = currentItem();
    for (const Entry &entry : std::as_const(m_entries))
        if (entry.item)
            entry.item->setVisible(entry.item == top);
    if (top == formerTop)
        return;
    // The stack is a focus scope, so this chooses which screen has focus within it; the keyboard
    // follows only while the stack itself has active focus.
    if (top)
        top->setFocus(true);
    // Sent after visibility and focus are settled, so that handlers see the new state.
    emit currentItemChanged();
    if (ScreenStackAttached *attached = existingAttached(top))
        emit attached->activated();
}

void ScreenStack::fit(QQuickItem *item) const
{
    if (!item)
        return;
    item->setPosition(QPointF(0, 0));
    item->setSize(size());
}
