#include "chat/text_folding.h"

namespace {

void append(FoldedText &folded, QStringView units, qsizetype from, qsizetype to)
{
    folded.text += units;
    for (qsizetype i = 0; i < units.size(); ++i) {
        folded.from.append(from);
        folded.to.append(to);
    }
}

} // namespace

FoldedText foldForSearch(QStringView text)
{
    FoldedText folded;
    folded.text.reserve(text.size());
    folded.from.reserve(text.size());
    folded.to.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.unicode() < 0x80) {
            // Most text is ASCII: no accents to take off.
            const QChar lower = c.toLower();
            append(folded, QStringView(&lower, 1), at, at + 1);
            ++at;
            continue;
        }
        const qsizetype size = c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        const QString decomposed = text.mid(at, size).toString().normalized(QString::NormalizationForm_KD);
        QString kept;
        for (qsizetype i = 0; i < decomposed.size(); ++i) {
            const QChar d = decomposed.at(i);
            if (d.isMark())
                continue;
            kept += d;
        }
        // A character that is only a mark (a combining accent typed on its own) folds away.
        append(folded, kept.toCaseFolded(), at, at + size);
        at += size;
    }
    return folded;
}

QList<FoundRange> findFolded(QStringView text, QStringView foldedQuery)
{
    QList<FoundRange> found;
    if (foldedQuery.isEmpty())
        return found;
    const FoldedText folded = foldForSearch(text);
    qsizetype at = folded.text.indexOf(foldedQuery);
    while (at >= 0) {
        const qsizetype last = at + foldedQuery.size() - 1;
        const qsizetype start = folded.from.at(at);
        qsizetype end = folded.to.at(last);
        // Accents that follow as marks of their own belong to the character they sit on.
        while (end < text.size() && text.at(end).isMark())
            ++end;
        // A match that begins or ends inside what one character folded into still marks the
        // whole character; a second match inside the same characters is not another one.
        if (found.isEmpty() || start >= found.last().start + found.last().length)
            found.append(FoundRange{start, end - start});
        at = folded.text.indexOf(foldedQuery, last + 1);
    }
    return found;
}
