#pragma once

#include <QPointer>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class SpellChecker;

// Marks the misspelt words of a composer's document with a spell-check underline in the given
// colour, block by block as the text changes. It never waits for the checker: a word whose
// verdict is not known yet stays unmarked, is asked for, and its block is looked at again when
// the answer comes. The word being typed (the one that ends where the last typed character
// went) waits until the caret leaves it, so that half a word is never marked.
class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    SpellHighlighter(QTextDocument *document, SpellChecker *checker, QObject *parent = nullptr);
    ~SpellHighlighter() override;

    void setColor(const QColor &color);
    // The caret's position, -1 while the field has no focus.
    void setCaret(int position);

protected:
    void highlightBlock(const QString &text) override;

private:
    enum BlockState { Done = 0, Waiting = 1 };

    void noteEdit(int position, int removed, int added);
    void askWaiting();
    void rehighlightWaiting();
    void rehighlightAt(int position);

    QPointer<SpellChecker> m_checker;
    QMetaObject::Connection m_edits;
    QTextCharFormat m_format;
    int m_typedEnd = -1;
    QStringList m_toAsk;
    bool m_askQueued = false;
};
