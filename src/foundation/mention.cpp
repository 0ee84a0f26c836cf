/*
 * Searches a body for "@username" standing as a word of its own.
 */
#include "foundation/mention.h"

namespace {

bool wordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

} // namespace

bool mentions(QStringView body, QStringView username)
{
    if (username.isEmpty())
        return false;
    const qsizetype length = username.size() + 1;
    // A failed candidate only moves on to the next "@": for "demo", "@demonio @demo" fails at 0
    // because "n" follows, then matches at 9.
    for (qsizetype at = body.indexOf(u'@'); at >= 0 && body.size() - at >= length; at = body.indexOf(u'@', at + 1)) {
        if (at > 0 && wordCharacter(body.at(at - 1)))
            continue;
        if (body.mid(at + 1, username.size()).compare(username, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = at + length;
        if (after == body.size() || !wordCharacter(body.at(after)))
            return true;
    }
    return false;
}
