#pragma once

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>

#include "window_harness.h"

// One screen of the app alone in an offscreen window, as the only entry of a navigation stack.
// What the screen opens through Navigation.push is recorded and shown as a blank page carrying
// the pushed properties, so a test can close it again and watch the screen come back, without
// depending on the screen that would really be opened.
class ScreenHarness : public WindowHarness
{
public:
    explicit ScreenHarness(const QString &screenType, int width = 420, int height = 800);

    QQuickItem *screen() const; // the screen under test (bottom of the stack)
    template <typename T>
    T *state() const
    {
        QQuickItem *s = screen();
        return s ? s->findChild<T *>() : nullptr;
    }

    // Everything pushed so far, oldest first: maps with "url" and "properties".
    QVariantList pushes() const;
    int stackDepth() const;
    void popPushed(); // closes the page on top, as its back arrow would
    // Opens a real screen of the module on top of the one under test, as Navigation.push
    // would for a screen that needs to be a stack entry above another one (to close itself).
    // The screen opened, or null.
    QQuickItem *openOnTop(const QString &screenType, const QVariantMap &properties);

    // Pulls the list down by `distance` pixels with the mouse, as a finger would, and waits
    // until it has sprung back; false if it never settles.
    bool pullDown(QQuickItem *list, int distance);

    // A picture for a person to look at, only when MURVO_SCREENSHOT_DIR is set.
    void saveScreenshot(const QString &name);
};
