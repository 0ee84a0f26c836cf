#pragma once

#include <QGuiApplication>
#include <QTest>

// main() for a test that needs the X11 platform (the tray's tests: Qt's offscreen platform
// offers no tray of any kind). CTest runs such a test under xvfb-run.
#define MURVO_X11_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                         \
        QGuiApplication app(argc, argv);                                                           \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
