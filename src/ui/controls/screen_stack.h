#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;
class ScreenStack;

// What a screen knows of the stack it is in: its place (0 at the bottom, -1 outside any
// stack), the stack itself, and when it comes to the top.
class ScreenStackAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(ScreenStack *view READ view NOTIFY viewChanged)

public:
    explicit ScreenStackAttached(QObject *screen);

    int index() const { return m_index; }
    ScreenStack *view() const { return m_view; }
    void place(ScreenStack *view, int index);

signals:
    void indexChanged();
    void viewChanged();
    // The screen is now the top of its stack: pushed, or uncovered by a pop.
    void activated();

private:
    QPointer<ScreenStack> m_view;
    int m_index = -1;
};

// The window's stack of screens: only the top one shows and takes the keyboard, each fills the
// stack, and a screen the stack made from a url or a component is destroyed once it leaves.
// Screen changes are immediate, with nothing to animate.
class ScreenStack : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(ScreenStackAttached)
    // Pushed once the stack is complete: a url (or its text), a component or an item.
    Q_PROPERTY(QVariant initialItem READ initialItem WRITE setInitialItem)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QQuickItem *currentItem READ currentItem NOTIFY currentItemChanged)

public:
    explicit ScreenStack(QQuickItem *parent = nullptr);
    ~ScreenStack() override;

    static ScreenStackAttached *qmlAttachedProperties(QObject *object);

    QVariant initialItem() const { return m_initialItem; }
    void setInitialItem(const QVariant &screen) { m_initialItem = screen; }
    int depth() const { return int(m_entries.size()); }
    QQuickItem *currentItem() const;

    // Each returns the screen now on top, or null when the screen could not be made (the
    // reason is logged and the stack is left as it was).
    Q_INVOKABLE QQuickItem *push(const QVariant &screen, const QVariantMap &properties = {});
    // Puts the screen in the place of `entry`, after closing whatever stands above it.
    Q_INVOKABLE QQuickItem *replace(QQuickItem *entry, const QVariant &screen,
                                    const QVariantMap &properties = {});
    // Closes the top screen (never the last one), or with `down` every screen above it.
    Q_INVOKABLE void pop(QQuickItem *down = nullptr);
    Q_INVOKABLE void clear();
    Q_INVOKABLE QQuickItem *get(int index) const;
    Q_INVOKABLE int indexOf(QQuickItem *screen) const;

signals:
    void depthChanged();
    void currentItemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Entry {
        QPointer<QQuickItem> item;
        // Set when the stack made the screen, and so destroys it; a screen handed in as an
        // item goes back to where it came from.
        bool owned = false;
        QPointer<QQuickItem> formerParent;
    };

    bool make(const QVariant &screen, const QVariantMap &properties, Entry &made);
    QQmlComponent *componentFor(const QUrl &url);
    void add(Entry entry);
    void dismiss(const Entry &entry);
    void trimTo(int depth);
    void showTop(QQuickItem *formerTop);
    void fit(QQuickItem *item) const;

    QList<Entry> m_entries;
    QHash<QUrl, QQmlComponent *> m_components;
    QVariant m_initialItem;
};
