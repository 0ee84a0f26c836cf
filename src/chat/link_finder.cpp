#include "chat/link_finder.h"

#include <QUrl>

namespace {

bool startsWithCi(QStringView text, qsizetype at, QStringView prefix)
{
    return text.size() - at >= prefix.size() && text.mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// An address starts at the beginning or after something that cannot be part of a word or of
// another address: "xhttp://" or "a.www.b" start nothing.
bool boundaryBefore(QStringView text, qsizetype at)
{
    if (at == 0)
        return true;
    const QChar c = text.at(at - 1);
    if (c.isLetterOrNumber() || c.isMark())
        return false;
    return c != u'_' && c != u'@' && c != u'.' && c != u'/' && c != u':' && c != u'-' && c != u'%';
}

// What ends an address: white space, characters that are never part of one as typed, control
// and format characters (direction marks among them) and pictographs such as emoji, so that an
// address typed next to them stops where they begin.
bool endsAddress(QStringView text, qsizetype at)
{
    const QChar c = text.at(at);
    if (c.isSpace() || c == u'<' || c == u'>' || c == u'"' || c == u'`' || c == u'{' || c == u'}' || c == u'|'
        || c == u'\\' || c == u'^')
        return true;
    char32_t code = c.unicode();
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
        code = QChar::surrogateToUcs4(c, text.at(at + 1));
    else if (c.isSurrogate())
        return true; // half a character has no place in an address
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
    case QChar::Symbol_Other:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Punctuation that closes a sentence rather than an address.
bool trailingPunctuation(QChar c)
{
    switch (c.unicode()) {
    case u'.': case u',': case u'!': case u'?': case u':': case u';':
    case u'\'': case u'"': case u'\u2018': case u'\u2019': case u'\u201C': case u'\u201D':
    case u'\u00AB': case u'\u00BB':
        return true;
    default:
        return false;
    }
}

// The end of the address that starts at `start` with `prefixLength` characters of scheme or
// "www.", or -1 when what follows is no address.
qsizetype addressEnd(QStringView text, qsizetype start, qsizetype prefixLength)
{
    qsizetype end = start + prefixLength;
    while (end < text.size() && !endsAddress(text, end))
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    // Sentence punctuation is dropped from the end, and a closing parenthesis unless the
    // address opened one.
    for (;;) {
        if (end <= start + prefixLength)
            return -1;
        const QChar last = text.at(end - 1);
        if (trailingPunctuation(last)) {
            --end;
            continue;
        }
        if (last == u')') {
            const QStringView address = text.mid(start, end - start);
            if (address.count(u'(') < address.count(u')')) {
                --end;
                continue;
            }
        }
        break;
    }
    // A host has to follow: "http://" or "www." alone, or followed by "/" or ".", is none.
    const QChar first = text.at(start + prefixLength);
    if (!first.isLetterOrNumber() && first != u'[')
        return -1;
    return end;
}

QString openedUrl(QStringView address, bool www)
{
    const QString url = www ? QStringLiteral("https://") + address.toString() : address.toString();
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return {};
    return url;
}

template <typename Found>
void scan(QStringView text, Found &&found)
{
    static constexpr QStringView http = u"http://";
    static constexpr QStringView https = u"https://";
    static constexpr QStringView www = u"www.";
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        qsizetype prefix = 0;
        bool isWww = false;
        if ((c == u'h' || c == u'H') && boundaryBefore(text, at)) {
            if (startsWithCi(text, at, https))
                prefix = https.size();
            else if (startsWithCi(text, at, http))
                prefix = http.size();
        } else if ((c == u'w' || c == u'W') && startsWithCi(text, at, www) && boundaryBefore(text, at)) {
            prefix = www.size();
            isWww = true;
        }
        if (prefix > 0 && at + prefix < text.size()) {
            const qsizetype end = addressEnd(text, at, prefix);
            if (end > 0) {
                const QString url = openedUrl(text.mid(at, end - at), isWww);
                if (!url.isEmpty()) {
                    if (!found(TextLink{at, end - at, url}))
                        return;
                    at = end;
                    continue;
                }
            }
        }
        ++at;
    }
}

} // namespace

QList<TextLink> findLinks(QStringView text)
{
    QList<TextLink> links;
    scan(text, [&links](TextLink link) {
        links.append(std::move(link));
        return true;
    });
    return links;
}

bool hasLinks(QStringView text)
{
    if (!text.contains(u"http", Qt::CaseInsensitive) && !text.contains(u"www.", Qt::CaseInsensitive))
        return false;
    bool any = false;
    scan(text, [&any](const TextLink &) {
        any = true;
        return false;
    });
    return any;
}
