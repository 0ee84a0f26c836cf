#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "domain/unread_watcher.h"

// The home screen owns only which of its four sections is selected; each section's view
// loads its own data. While it is shown, it holds the unread watcher: from the first home
// screen on (never on the sign-in screens) until sign-out.
class HomeScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)

public:
    static constexpr double wideFrom = 900.0; // logical pixels

    explicit HomeScreenState(QObject *parent = nullptr) : QObject(parent) { UnreadWatcher::instance()->hold(); }
    ~HomeScreenState() override { UnreadWatcher::instance()->release(); }

    int selectedIndex() const { return m_selectedIndex; }

    Q_INVOKABLE void select(int index)
    {
        if (index < 0 || index > 3 || index == m_selectedIndex)
            return;
        m_selectedIndex = index;
        emit selectedIndexChanged();
    }

    // Wide from 900 up; anything else, a width that is not a number included, is narrow.
    Q_INVOKABLE static bool isWide(double width) { return width >= wideFrom; }

signals:
    void selectedIndexChanged();

private:
    int m_selectedIndex = 0;
};
