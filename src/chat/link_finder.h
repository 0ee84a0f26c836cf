#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Where a message's text holds web addresses. Only what is typed is a link: an http:// or
// https:// address, or one that starts with "www." (opened over https); no other scheme, and
// never text that only points at an address. A link's characters are shown as they are; the
// address opened is exactly those characters (with "https://" in front of a "www." one).
struct TextLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString url; // what is opened

    bool operator==(const TextLink &) const = default;
};

// The links of `text` in order, none overlapping. A pure function of the text: cheap when there
// is nothing that could start an address, linear otherwise.
QList<TextLink> findLinks(QStringView text);

// Whether findLinks would find anything, without building the list.
bool hasLinks(QStringView text);
