#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class SpellChecker;
class SpellHighlighter;

// The spell checking of one composer field: marks its misspelt words (SpellHighlighter, drawn by
// SpellUnderlines) and serves its context menu: the word under a click with its suggestions, the
// replacement, "Ignora". It checks with the app's one checker, or not at all when the settings
// turn spell checking off.
class ComposerSpelling : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // Where the field's caret is, -1 while the field has no focus.
    Q_PROPERTY(int caretPosition READ caretPosition WRITE setCaretPosition NOTIFY caretPositionChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ComposerSpelling(QObject *parent = nullptr);
    ~ComposerSpelling() override;

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    int caretPosition() const { return m_caret; }
    void setCaretPosition(int position);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Looks at the word at `position`: inspected() answers, possibly before this returns, with
    // the word, where it is and up to five suggestions when it is misspelt, with an empty word
    // when there is nothing to offer (no word there, a word the dictionary knows, no checking).
    // Only the latest inspection is answered.
    Q_INVOKABLE void inspect(int position);
    // Writes `replacement` over `word` at [start, end) as one step of undo; does nothing when
    // the text there is no longer `word`.
    Q_INVOKABLE void replace(int start, int end, const QString &word, const QString &replacement);
    // Accepts the word for the rest of the run, in every composer.
    Q_INVOKABLE void ignore(const QString &word);

signals:
    void documentChanged();
    void caretPositionChanged();
    void colorChanged();
    void inspected(int position, int start, int end, const QString &word, const QStringList &suggestions);

private:
    struct Inspection
    {
        int position = -1;
        int start = 0;
        int end = 0;
        QString word;
    };

    void offer(const QString &word, const QStringList &suggestions);

    QPointer<QQuickTextDocument> m_document;
    QPointer<SpellChecker> m_checker;
    SpellHighlighter *m_highlighter = nullptr;
    int m_caret = -1;
    QColor m_color;
    Inspection m_inspection;
};
