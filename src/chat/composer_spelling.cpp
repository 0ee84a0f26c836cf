#include "chat/composer_spelling.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "chat/spell_checker.h"
#include "chat/spell_highlighter.h"
#include "chat/spell_words.h"
#include "foundation/app_settings.h"

ComposerSpelling::ComposerSpelling(QObject *parent) : QObject(parent)
{
    if (!AppSettings::instance().spellCheck)
        return;
    m_checker = SpellChecker::shared();
    connect(m_checker, &SpellChecker::suggestionsReady, this, &ComposerSpelling::offer);
}

ComposerSpelling::~ComposerSpelling() = default;

void ComposerSpelling::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    delete m_highlighter;
    m_highlighter = nullptr;
    m_document = document;
    if (m_document && m_checker) {
        m_highlighter = new SpellHighlighter(m_document->textDocument(), m_checker, this);
        m_highlighter->setColor(m_color);
        m_highlighter->setCaret(m_caret);
    }
    emit documentChanged();
}

void ComposerSpelling::setCaretPosition(int position)
{
    if (m_caret == position)
        return;
    m_caret = position;
    if (m_highlighter)
        m_highlighter->setCaret(position);
    emit caretPositionChanged();
}

void ComposerSpelling::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    if (m_highlighter)
        m_highlighter->setColor(color);
    emit colorChanged();
}

void ComposerSpelling::inspect(int position)
{
    m_inspection = {};
    QTextDocument *text = m_document ? m_document->textDocument() : nullptr;
    const QTextBlock block = text ? text->findBlock(position) : QTextBlock();
    if (!m_checker || !block.isValid()) {
        emit inspected(position, 0, 0, QString(), {});
        return;
    }
    const QString blockText = block.text();
    const SpellWord word = spellWordAt(blockText, position - block.position());
    const QString written = blockText.mid(word.start, word.length);
    const std::optional<bool> verdict = m_checker->verdict(spellKey(written));
    if (word.length == 0 || (verdict && *verdict)) {
        emit inspected(position, 0, 0, QString(), {});
        return;
    }
    m_inspection = {position, block.position() + int(word.start), block.position() + int(word.end()), written};
    m_checker->suggest(written);
}

void ComposerSpelling::offer(const QString &word, const QStringList &suggestions)
{
    if (m_inspection.word.isEmpty() || word != m_inspection.word)
        return;
    const Inspection inspection = std::exchange(m_inspection, {});
    // A word whose verdict was not known yet may turn out to be fine.
    const std::optional<bool> verdict = m_checker ? m_checker->verdict(spellKey(word)) : std::optional<bool>(true);
    if (verdict && *verdict)
        emit inspected(inspection.position, 0, 0, QString(), {});
    else
        emit inspected(inspection.position, inspection.start, inspection.end, word, suggestions);
}

void ComposerSpelling::replace(int start, int end, const QString &word, const QString &replacement)
{
    QTextDocument *text = m_document ? m_document->textDocument() : nullptr;
    if (!text || start < 0 || end <= start || end >= text->characterCount())
        return;
    QTextCursor cursor(text);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (cursor.selectedText() != word)
        return;
    cursor.beginEditBlock();
    cursor.insertText(replacement);
    cursor.endEditBlock();
}

void ComposerSpelling::ignore(const QString &word)
{
    if (m_checker)
        m_checker->ignore(spellKey(word));
}
