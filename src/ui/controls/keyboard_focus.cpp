/*
 * Watches an item's focus events and tells whether the focus it holds came by Tab, Backtab or a
 * shortcut, signalling only when that answer changes.
 */
#include "keyboard_focus.h"

#include <QFocusEvent>

KeyboardFocusAttached::KeyboardFocusAttached(QObject *item)
    : QObject(item)
{
    item->installEventFilter(this);
}

bool KeyboardFocusAttached::fromKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool KeyboardFocusAttached::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool active = event->type() == QEvent::FocusIn
            && fromKeyboard(static_cast<QFocusEvent *>(event)->reason());
        if (m_active != active) {
            m_active = active;
            emit activeChanged();
        }
    }
    // The base filter returns false, so the item still receives the event.
    return QObject::eventFilter(watched, event);
}
