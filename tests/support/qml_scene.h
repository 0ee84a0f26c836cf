#pragma once

// A QML snippet shown in a window of its own, offscreen, for the view tests that do not need
// the whole app. Header-only: each test executable that includes it gets its own copy.

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/app_engine.h"
#include "app/app_fonts.h"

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

    // Walks the visual tree: delegates of a ListView or a Repeater are not QObject children.
    static QQuickItem *find(QQuickItem *item, const QString &objectName, bool visibleOnly = false)
    {
        if (!item || (visibleOnly && !item->isVisible()))
            return nullptr;
        if (item->objectName() == objectName)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, objectName, visibleOnly))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const QString &objectName) const { return find(root(), objectName); }
    QQuickItem *findVisible(const QString &objectName) const { return find(root(), objectName, true); }

    static void findAll(QQuickItem *item, const QString &objectName, QList<QQuickItem *> &found)
    {
        if (!item)
            return;
        if (item->objectName() == objectName)
            found.append(item);
        for (QQuickItem *child : item->childItems())
            findAll(child, objectName, found);
    }
    QList<QQuickItem *> findAll(const QString &objectName, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        findAll(under ? under : root(), objectName, found);
        return found;
    }

    void click(QQuickItem *item)
    {
        if (!item)
            return;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // A picture for a person to look at, only when MURVO_SCREENSHOT_DIR names a folder; never
    // part of a verdict.
    void saveScreenshot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("MURVO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(300);
        QDir().mkpath(folder);
        m_window.grabWindow().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_root;
    QString m_errors;
};
