/*
 * Turns the spell-check underlines of a text document into painted waves. A new document or a
 * layout update only requests a polish, so several of them before a frame cost one measurement.
 * That polish measures the stretches, stores them and schedules a repaint if they differ; painting
 * then works from the stored list alone.
 */
#include "chat/spell_underlines.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

// The wave: its middle a little below the baseline, within the line's descent.
constexpr qreal waveDrop = 2.5;
constexpr qreal waveAmplitude = 1.5;
constexpr qreal wavePeriod = 6.0;

} // namespace

SpellUnderlines::SpellUnderlines(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpellUnderlines::setDocument(QQuickTextDocument *document)
{
    if (m_document == document)
        return;
    // Without this, the previous document's layout would go on requesting polishes here.
    disconnect(m_layoutChanged);
    m_document = document;
    if (QTextDocument *text = m_document ? m_document->textDocument() : nullptr) {
        // Marks come and go, lines wrap and move: each time the layout changes the stretches are
        // measured again before the next frame.
        m_layoutChanged = connect(text->documentLayout(), &QAbstractTextDocumentLayout::update, this,
                                  [this] { polish(); });
    }
    polish();
    emit documentChanged();
}

void SpellUnderlines::updatePolish()
{
    QList<Stretch> stretches = measure();
    if (stretches == m_stretches)
        return;
    // Compared before the new list replaces the old one, and announced after, so that a listener
    // reading count gets the new value.
    const bool counted = stretches.size() != m_stretches.size();
    m_stretches = std::move(stretches);
    update();
    if (counted)
        emit countChanged();
}

QList<SpellUnderlines::Stretch> SpellUnderlines::measure() const
{
    QList<Stretch> stretches;
    QTextDocument *text = m_document ? m_document->textDocument() : nullptr;
    if (!text)
        return stretches;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // The highlighter's marks live in the layout's extra formats, not in the document's own
        // text, so a block without any is skipped.
        if (!layout || layout->formats().isEmpty())
            continue;
        const QPointF origin = text->documentLayout()->blockBoundingRect(block).topLeft();
        for (const QTextLayout::FormatRange &range : layout->formats()) {
            if (range.format.underlineStyle() != QTextCharFormat::SpellCheckUnderline)
                continue;
            const int rangeEnd = range.start + range.length;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                // Cuts the range to this line: a word at 10 to 16, wrapped at 13, gives 10 to 13
                // and then 13 to 16.
                const int from = std::max(range.start, line.textStart());
                const int to = std::min(rangeEnd, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                // In right-to-left text the end lies left of the start, hence the min and max
                // below.
                const qreal x1 = line.cursorToX(from);
                const qreal x2 = line.cursorToX(to);
                stretches.append({origin.x() + std::min(x1, x2), origin.x() + std::max(x1, x2),
                                  origin.y() + line.y() + line.ascent(), range.format.underlineColor()});
            }
        }
    }
    return stretches;
}

void SpellUnderlines::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    for (const Stretch &stretch : m_stretches) {
        QPainterPath wave;
        const qreal middle = stretch.baseline + waveDrop;
        wave.moveTo(stretch.left, middle);
        // Half-unit steps give twelve segments a period; the wave runs between 1 and 4 below the
        // baseline (2.5 ± 1.5).
        for (qreal x = stretch.left + 0.5; x <= stretch.right; x += 0.5)
            wave.lineTo(x, middle + waveAmplitude * std::sin((x - stretch.left) * 2 * M_PI / wavePeriod));
        painter->setPen(QPen(stretch.color, 1.2));
        painter->drawPath(wave);
    }
}
