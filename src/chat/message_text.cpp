/*
 * Answers link questions through the link finder, and reaches the clipboard and the browser
 * through Qt.
 */
#include "chat/message_text.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

#include "chat/link_finder.h"

bool MessageText::hasLinks(const QString &text)
{
    // The leading :: picks the free function; without it this method would call itself endlessly.
    return ::hasLinks(text);
}

QString MessageText::firstLink(const QString &text)
{
    const QList<TextLink> links = findLinks(text);
    return links.isEmpty() ? QString() : links.first().url;
}

void MessageText::copy(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool MessageText::open(const QString &url)
{
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.isValid() || (address.scheme() != u"http" && address.scheme() != u"https"))
        return false;
    return QDesktopServices::openUrl(address);
}
