#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Whether an item's active focus came from the keyboard (Tab, Shift+Tab, a shortcut), for items
// that do not track it themselves (a text input): a focus ring shows only then, while a click,
// or a screen handing the focus on, shows none. The item's focus events are watched from the
// moment the property is first read: read it in a binding of the item itself, so that it is
// there before the item can take the focus.
class KeyboardFocusAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)

public:
    explicit KeyboardFocusAttached(QObject *item);

    bool isActive() const { return m_active; }
    static bool fromKeyboard(Qt::FocusReason reason);

signals:
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_active = false;
};

class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("KeyboardFocus is only an attached property.")
    QML_ATTACHED(KeyboardFocusAttached)

public:
    static KeyboardFocusAttached *qmlAttachedProperties(QObject *object) { return new KeyboardFocusAttached(object); }
};
