#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Text as a search compares it: case folded and without accents, so that "perche" finds
// "perché" and "PERCHÉ". Each unit of the folded text remembers which characters of the
// original it came from, so a match maps back onto exactly the characters shown.
struct FoldedText
{
    QString text;
    QList<qsizetype> from; // for each unit of `text`: where its character starts in the original
    QList<qsizetype> to;   // and where it ends
};

FoldedText foldForSearch(QStringView text);

struct FoundRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const FoundRange &) const = default;
};

// Every place of `text` where the folded `query` is found, in the original's characters,
// left to right and not overlapping. An empty query (or one that folds to nothing) finds
// nothing.
QList<FoundRange> findFolded(QStringView text, QStringView foldedQuery);
