#pragma once

#include <QList>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include "quick_items.h"

// What the app harness and the screen harness have in common: a QML engine, the window it
// shows offscreen, and the items in it by objectName.
class WindowHarness
{
public:
    QQuickWindow *window() const { return m_window; }

    // Items by objectName under root (default: the whole window, dialogs included).
    QQuickItem *find(const QString &objectName, QQuickItem *root = nullptr) const
    {
        return findItem(root ? root : content(), objectName);
    }
    QQuickItem *findVisible(const QString &objectName, QQuickItem *root = nullptr) const
    {
        return findItem(root ? root : content(), objectName, true);
    }
    QList<QQuickItem *> findAllVisible(const QString &objectName, QQuickItem *root = nullptr) const
    {
        return findItems(root ? root : content(), objectName, true);
    }

    void click(QQuickItem *item) { clickItem(item); }
    void typeText(QQuickItem *field, const QString &text) { typeInto(field, text); } // focuses and sets the text
    void pressEnter(QQuickItem *field) { pressEnterIn(field); }

protected:
    WindowHarness() = default;
    ~WindowHarness() = default;

    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;

private:
    QQuickItem *content() const { return m_window ? m_window->contentItem() : nullptr; }
};
