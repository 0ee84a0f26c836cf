// Headers that nearly every file of the client pulls in, compiled once per build instead of
// once per file (target_precompile_headers). Only stable, heavy headers belong here: Qt, QCoro
// and the standard library, never our own.
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QColor>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
