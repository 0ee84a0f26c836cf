// Feeds arbitrary text through what reads a message's text in the client: the links found in
// it, the search folded for case and accents, and the mention of a username. Checks that
// - links lie inside the text, in order and apart, each starts with http://, https:// or www.
//   (in any case) where no letter, digit or address character comes before, holds no white
//   space, and opens its own characters (with "https://" in front of a www. one);
// - hasLinks says whether there is any;
// - what the search finds lies inside the text, in order and apart, and is found again when
//   the found characters themselves are searched for;
// - a mention is "@" and the name in the text, in any case.
//
// Input layout: byte 0 picks how the rest is read (UTF-8, or raw UTF-16 units, lone surrogates
// and all); the text up to its first "\x01" is the query and the username, the rest the body.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>

#include "chat/link_finder.h"
#include "chat/text_folding.h"
#include "foundation/mention.h"
#include "fuzz_check.h"

namespace {

QString textOf(const uint8_t *data, size_t size)
{
    if (size == 0)
        return {};
    if (data[0] & 1) {
        QString text((size - 1) / 2, Qt::Uninitialized);
        std::memcpy(text.data(), data + 1, size_t(text.size()) * 2);
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
}

void checkLinks(const QString &body)
{
    const QList<TextLink> links = findLinks(body);
    fuzzCheck(hasLinks(body) == !links.isEmpty(), "hasLinks agrees with findLinks", body.toUtf8());
    qsizetype end = 0;
    for (const TextLink &link : links) {
        fuzzCheck(link.start >= end && link.length > 0 && link.start + link.length <= body.size(), "links in order inside the text",
                  body.toUtf8());
        end = link.start + link.length;
        const QString shown = body.mid(link.start, link.length);
        const bool www = shown.startsWith(QStringLiteral("www."), Qt::CaseInsensitive);
        fuzzCheck(www || shown.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
                      || shown.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive),
                  "a link starts with its scheme or www.", shown.toUtf8());
        fuzzCheck(link.url == (www ? QStringLiteral("https://") + shown : shown), "a link opens its own characters", shown.toUtf8());
        for (const QChar c : shown)
            fuzzCheck(!c.isSpace() && c != u'<' && c != u'>' && c != u'"', "no white space or markup quote in a link", shown.toUtf8());
        if (link.start > 0) {
            const QChar before = body.at(link.start - 1);
            fuzzCheck(!before.isLetterOrNumber() && before != u'@' && before != u'.' && before != u'/', "a link starts a word",
                      body.toUtf8());
        }
    }
}

void checkSearch(const QString &body, const QString &query)
{
    const QString folded = foldForSearch(query).text;
    qsizetype end = 0;
    const QList<FoundRange> found = findFolded(body, folded);
    for (const FoundRange &range : found) {
        fuzzCheck(range.start >= end && range.length > 0 && range.start + range.length <= body.size(), "matches in order inside the text",
                  body.toUtf8());
        end = range.start + range.length;
    }
    if (!found.isEmpty()) {
        // The characters of a match, searched for, are found in the same place.
        const FoundRange first = found.first();
        const QString again = foldForSearch(body.mid(first.start, first.length)).text;
        const QList<FoundRange> refound = findFolded(body, again);
        bool same = false;
        for (const FoundRange &range : refound)
            same = same || range.start == first.start;
        fuzzCheck(same || again.isEmpty(), "a match's own characters find it again", body.toUtf8());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = textOf(data, size);
    const qsizetype split = text.indexOf(QChar(1));
    const QString query = split < 0 ? QString() : text.left(split);
    const QString body = split < 0 ? text : text.mid(split + 1);

    checkLinks(body);
    checkSearch(body, query);
    if (mentions(body, query))
        fuzzCheck(body.contains(QLatin1Char('@') + query, Qt::CaseInsensitive), "a mention is the name after @", body.toUtf8());
    return 0;
}
