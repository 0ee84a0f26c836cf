/*
 * Adds the resource root to the import paths; call before loading QML.
 */
#include "app/app_engine.h"

#include <QQmlEngine>

void configureEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
}
