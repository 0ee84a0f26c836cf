/*
 * Gives QML read-only access to the configured host and the build's version.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "foundation/app_settings.h"

// What the views show about the app itself.
class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString host READ host CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    explicit AppInfo(QObject *parent = nullptr) : QObject(parent) {}

    // Declared CONSTANT, so bindings never re-read it: the host must be settled before QML loads.
    QString host() const { return AppSettings::instance().host; }
    QString version() const { return QStringLiteral(MURVO_VERSION); }
};
