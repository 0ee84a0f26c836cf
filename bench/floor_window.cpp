// The floor for bench/startup: the least a Qt Quick program can show on this machine, a
// window the app's size with one coloured rectangle and one line of text. Whatever the app
// takes beyond this is its own.

#include <QGuiApplication>
#include <QQuickView>

#include "app/startup_probe.h"

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    view.resize(1100, 720);
    reportFirstFrame(&view);
    view.show();
    return app.exec();
}
