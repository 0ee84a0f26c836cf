#include "chat/spell_highlighter.h"

#include <QTextDocument>

#include "chat/spell_checker.h"
#include "chat/spell_words.h"

SpellHighlighter::SpellHighlighter(QTextDocument *document, SpellChecker *checker, QObject *parent)
    : QSyntaxHighlighter(parent), m_checker(checker)
{
    m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    // Connected before the highlighter's own handling of the change, so that a block is looked
    // at knowing whether a character was just typed into it.
    m_edits = connect(document, &QTextDocument::contentsChange, this, &SpellHighlighter::noteEdit);
    setDocument(document);
    if (m_checker) {
        connect(m_checker, &SpellChecker::verdictsArrived, this, &SpellHighlighter::rehighlightWaiting);
        connect(m_checker, &SpellChecker::stateChanged, this, &SpellHighlighter::rehighlightWaiting);
        connect(m_checker, &SpellChecker::ignoredChanged, this, &SpellHighlighter::rehighlight);
    }
}

SpellHighlighter::~SpellHighlighter()
{
    // The base class takes its marks off the document as it goes, which the document announces
    // as an edit: by then this part of the object is gone.
    disconnect(m_edits);
}

void SpellHighlighter::setColor(const QColor &color)
{
    if (m_format.underlineColor() == color)
        return;
    m_format.setUnderlineColor(color);
    rehighlight();
}

void SpellHighlighter::setCaret(int position)
{
    if (m_typedEnd < 0 || position == m_typedEnd)
        return;
    const int typedEnd = m_typedEnd;
    m_typedEnd = -1;
    rehighlightAt(typedEnd);
}

void SpellHighlighter::noteEdit(int position, int removed, int added)
{
    // One character typed (two units for one outside the basic plane); a paste, a replaced
    // selection or a whole new text is finished writing.
    const bool typed = removed == 0 && added >= 1 && added <= 2;
    m_typedEnd = typed ? position + added : -1;
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    if (!m_checker)
        return;
    const int blockStart = currentBlock().position();
    bool waiting = false;
    for (const SpellWord &word : spellWords(text)) {
        if (blockStart + word.end() == m_typedEnd)
            continue;
        const QString key = spellKey(QStringView(text).sliced(word.start, word.length));
        const std::optional<bool> verdict = m_checker->verdict(key);
        if (!verdict) {
            waiting = true;
            m_toAsk.append(key);
        } else if (!*verdict) {
            setFormat(int(word.start), int(word.length), m_format);
        }
    }
    setCurrentBlockState(waiting ? Waiting : Done);
    // Every block changed by one edit asks in one go, once the highlighting is over.
    if (!m_toAsk.isEmpty() && !m_askQueued) {
        m_askQueued = true;
        QMetaObject::invokeMethod(this, &SpellHighlighter::askWaiting, Qt::QueuedConnection);
    }
}

void SpellHighlighter::askWaiting()
{
    m_askQueued = false;
    QStringList keys;
    keys.swap(m_toAsk);
    keys.removeDuplicates();
    if (m_checker)
        m_checker->check(keys);
}

void SpellHighlighter::rehighlightWaiting()
{
    if (!document())
        return;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() == Waiting)
            rehighlightBlock(block);
    }
}

void SpellHighlighter::rehighlightAt(int position)
{
    if (!document())
        return;
    QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        block = document()->lastBlock();
    rehighlightBlock(block);
}
