#pragma once

// A QML snippet shown in a window of its own, offscreen, for the view tests that do not need
// the whole app. Header-only: each test executable that includes it gets its own copy.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "quick_items.h"

class QmlScene
{
public:
    explicit QmlScene(const QByteArray &body, QSize size = {900, 640})
    {
        static bool fontsInstalled = false;
        if (!fontsInstalled) {
            installAppFonts();
            fontsInstalled = true;
        }
        configureEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Murvo\n" + body, QUrl(QStringLiteral("qrc:/test/Snippet.qml")));
        m_root.reset(component.create());
        if (!m_root) {
            m_errors = component.errorString();
            return;
        }
        m_window.resize(size);
        if (auto *item = qobject_cast<QQuickItem *>(m_root.get())) {
            item->setParentItem(m_window.contentItem());
            // A view fills the window; a small piece that sizes itself keeps its size.
            if (item->width() <= 0 && item->height() <= 0)
                item->setSize(size);
        }
        m_window.show();
    }
    ~QmlScene()
    {
        // The items go before the window they are drawn in.
        m_root.reset();
    }

    bool ready()
    {
        if (!m_root) {
            qWarning("%s", qPrintable(m_errors));
            return false;
        }
        return QTest::qWaitForWindowExposed(&m_window);
    }

    QQuickItem *root() const { return qobject_cast<QQuickItem *>(m_root.get()); }
    QQuickWindow &window() { return m_window; }
    QQmlEngine &engine() { return m_engine; }

    static QQuickItem *find(QQuickItem *item, const QString &objectName, bool visibleOnly = false)
    {
        return findItem(item, objectName, visibleOnly);
    }
    QQuickItem *find(const QString &objectName) const { return findItem(root(), objectName); }
    QQuickItem *findVisible(const QString &objectName) const { return findItem(root(), objectName, true); }
    QList<QQuickItem *> findAll(const QString &objectName, QQuickItem *under = nullptr) const
    {
        return findItems(under ? under : root(), objectName);
    }

    void click(QQuickItem *item) { clickItem(item); }
    void saveScreenshot(const QString &name) { ::saveScreenshot(&m_window, name); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_root;
    QString m_errors;
};
