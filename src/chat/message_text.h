#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the views do with a message's text beyond showing it: tell whether it holds links, put
// it on the clipboard, open one of its links with the desktop's browser.
class MessageText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MessageText(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool hasLinks(const QString &text);
    // The address of the text's first link, or an empty string.
    Q_INVOKABLE static QString firstLink(const QString &text);
    // The text exactly as given, on the system clipboard.
    Q_INVOKABLE static void copy(const QString &text);
    // Hands a link's address to the desktop (the browser it chooses); nothing else is ever
    // asked for because of a link. Only http and https addresses are opened.
    Q_INVOKABLE static bool open(const QString &url);
};
