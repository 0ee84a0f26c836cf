#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

// Draws the wavy line under every stretch of a text area's document that carries the
// spell-check underline (what SpellHighlighter marks): Qt 6.4's scene graph draws only straight
// underlines, and none for that style. Placed over the text area's content, where the document
// is laid out (inside its paddings); it follows every layout change and repaints only when a
// line moved.
class SpellUnderlines : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Stretch
    {
        qreal left = 0;
        qreal right = 0;
        qreal baseline = 0;
        QColor color;
        bool operator==(const Stretch &) const = default;
    };

    explicit SpellUnderlines(QQuickItem *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    // How many stretches are drawn (a word broken over two lines is two).
    int count() const { return int(m_stretches.size()); }
    const QList<Stretch> &stretches() const { return m_stretches; }

    void paint(QPainter *painter) override;

signals:
    void documentChanged();
    void countChanged();

protected:
    void updatePolish() override;

private:
    QList<Stretch> measure() const;

    QPointer<QQuickTextDocument> m_document;
    QList<Stretch> m_stretches;
    QMetaObject::Connection m_layoutChanged;
};
