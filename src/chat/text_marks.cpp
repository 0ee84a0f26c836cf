/*
 * Turns a text, its links and its search matches into the formatted contents of a document. The
 * setters for these store their value and call apply(), which rebuilds the formats of the whole
 * document from the stored state. apply() does nothing until the component is complete and a
 * document is present, so properties may arrive in any order. Links and matches are kept as
 * indexes into m_text; documentPosition() and toText() convert to and from document positions.
 */
#include "chat/text_marks.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

TextMarks::TextMarks(QObject *parent) : QObject(parent)
{
    connect(this, &TextMarks::colorsChanged, this, &TextMarks::apply);
}

void TextMarks::componentComplete()
{
    m_complete = true;
    apply();
    // linkCount() gave 0 until now, so whoever read it has to read it again.
    if (!m_links.isEmpty())
        emit textChanged();
}

void TextMarks::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    m_document = document;
    // A null m_filled makes apply() fill the new document even though the text has not changed.
    m_filled = QString();
    apply();
    emit documentChanged();
    emit textChanged();
}

void TextMarks::setText(const QString &text)
{
    // A null QString equals an empty one; without the null test a first empty text would be
    // dropped.
    if (m_text == text && !m_text.isNull())
        return;
    m_text = text;
    m_links = findLinks(m_text);
    m_hoveredLink = -1;
    // The document first: what listens (the links' places) asks the document about them.
    apply();
    emit textChanged();
}

void TextMarks::setMatches(const QVariantList &matches)
{
    if (m_matches == matches)
        return;
    m_matches = matches;
    emit matchesChanged();
    apply();
}

void TextMarks::setHoveredLink(int link)
{
    if (m_hoveredLink == link)
        return;
    m_hoveredLink = link;
    emit hoveredLinkChanged();
    apply();
}

// In "a\r\nb", index 3 ("b") gives position 2, while index 2, between the halves, gives 1.
int TextMarks::documentPosition(const QString &text, qsizetype index)
{
    int position = 0;
    for (qsizetype i = 0; i < index && i < text.size(); ++i) {
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ++i; // the pair is one break; a position between its halves is the break's
            if (i >= index)
                return position;
        }
        ++position;
    }
    return position;
}

// The inverse of documentPosition(): in "a\r\nb" position 2 gives index 3. A position past the end
// gives the text's length.
int TextMarks::toText(int position) const
{
    qsizetype i = 0;
    for (int p = 0; p < position && i < m_text.size(); ++p) {
        if (m_text.at(i) == u'\r' && i + 1 < m_text.size() && m_text.at(i + 1) == u'\n')
            ++i;
        ++i;
    }
    return int(i);
}

int TextMarks::linkAt(int position) const
{
    const int at = toText(position);
    for (int link = 0; link < m_links.size(); ++link) {
        if (at >= m_links.at(link).start && at < m_links.at(link).start + m_links.at(link).length)
            return link;
    }
    return -1;
}

QString TextMarks::linkUrl(int link) const
{
    return link >= 0 && link < m_links.size() ? m_links.at(link).url : QString();
}

int TextMarks::linkStart(int link) const
{
    return link >= 0 && link < m_links.size() ? documentPosition(m_text, m_links.at(link).start) : -1;
}

int TextMarks::linkEnd(int link) const
{
    return link >= 0 && link < m_links.size()
        ? documentPosition(m_text, m_links.at(link).start + m_links.at(link).length)
        : -1;
}

QString TextMarks::textBetween(int from, int to) const
{
    const int start = toText(std::min(from, to));
    const int end = toText(std::max(from, to));
    return m_text.mid(start, end - start);
}

void TextMarks::apply()
{
    if (!m_complete || !m_document)
        return;
    QTextDocument *document = m_document->textDocument();
    if (!document)
        return;
    // A change of hover, colours or matches skips the refill and only redoes the formats.
    if (m_filled != m_text || m_filled.isNull()) {
        // A read-only text has nothing to undo; the history would only hold copies of it.
        document->setUndoRedoEnabled(false);
        document->setPlainText(m_text);
        m_filled = m_text;
    }
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Old marks go first, or a former hover underline or match would stay visible.
    cursor.setCharFormat(QTextCharFormat());
    const auto mark = [&](qsizetype start, qsizetype length, const QTextCharFormat &format) {
        cursor.setPosition(documentPosition(m_text, start));
        cursor.setPosition(documentPosition(m_text, start + length), QTextCursor::KeepAnchor);
        // Merging changes only the properties set in the format, so a match over a link keeps its
        // anchor and underline.
        cursor.mergeCharFormat(format);
    };
    for (int link = 0; link < m_links.size(); ++link) {
        QTextCharFormat format;
        format.setForeground(m_linkColor);
        format.setAnchor(true);
        format.setAnchorHref(m_links.at(link).url);
        format.setFontUnderline(link == m_hoveredLink);
        mark(m_links.at(link).start, m_links.at(link).length, format);
    }
    // Matches come after links so that their text colour wins where both overlap.
    for (const QVariant &value : std::as_const(m_matches)) {
        const QVariantMap match = value.toMap();
        const qsizetype start = match.value(QStringLiteral("start")).toInt();
        const qsizetype length = match.value(QStringLiteral("length")).toInt();
        // A range that does not fit the current text is skipped: start 8, length 3 in 10
        // characters.
        if (start < 0 || length <= 0 || start + length > m_text.size())
            continue;
        const bool current = match.value(QStringLiteral("current")).toBool();
        QTextCharFormat format;
        format.setBackground(current ? m_currentMatchColor : m_matchColor);
        format.setForeground(current ? m_currentMatchTextColor : m_matchTextColor);
        mark(start, length, format);
    }
}
