#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "chat/link_finder.h"

// Fills the document of a read-only text item with a text, as plain text, and marks ranges of
// it with character formats: the links (link colour, an underline on the one under the
// pointer, the address as the anchor) and the matches of a search. The text is never read as
// markup: whatever it holds is shown character for character, and only the ranges found here
// change how characters look.
class TextMarks : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Each a map {start, length, current}: what a search found in the text.
    Q_PROPERTY(QVariantList matches READ matches WRITE setMatches NOTIFY matchesChanged)
    Q_PROPERTY(int hoveredLink READ hoveredLink WRITE setHoveredLink NOTIFY hoveredLinkChanged)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY textChanged)
    Q_PROPERTY(QColor linkColor MEMBER m_linkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor matchColor MEMBER m_matchColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor matchTextColor MEMBER m_matchTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor currentMatchColor MEMBER m_currentMatchColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor currentMatchTextColor MEMBER m_currentMatchTextColor NOTIFY colorsChanged)

public:
    explicit TextMarks(QObject *parent = nullptr);

    QQuickTextDocument *document() const { return m_document; }
    void setDocument(QQuickTextDocument *document);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QVariantList matches() const { return m_matches; }
    void setMatches(const QVariantList &matches);
    int hoveredLink() const { return m_hoveredLink; }
    void setHoveredLink(int link);
    // None until the document holds the text: the links' places are asked of the document.
    int linkCount() const { return m_complete && m_document ? int(m_links.size()) : 0; }

    // The link whose characters hold this position of the document, or -1.
    Q_INVOKABLE int linkAt(int position) const;
    Q_INVOKABLE QString linkUrl(int link) const;
    // Positions in the document (the item's positionToRectangle, select).
    Q_INVOKABLE int linkStart(int link) const;
    Q_INVOKABLE int linkEnd(int link) const;
    // The document's text between two of its positions, as it was given (line breaks included).
    Q_INVOKABLE QString textBetween(int from, int to) const;

    // Where a character of the text is in the document: the same index, except that a
    // document keeps "\r\n" as one paragraph break.
    static int documentPosition(const QString &text, qsizetype index);

    void classBegin() override {}
    // The document is filled once every property has its first value, not once per property.
    void componentComplete() override;

signals:
    void documentChanged();
    void textChanged();
    void matchesChanged();
    void hoveredLinkChanged();
    void colorsChanged();

private:
    void apply();
    int toText(int position) const;

    QPointer<QQuickTextDocument> m_document;
    QString m_text;
    QString m_filled; // what the document was filled with
    QList<TextLink> m_links;
    QVariantList m_matches;
    int m_hoveredLink = -1;
    bool m_complete = false;
    QColor m_linkColor;
    QColor m_matchColor;
    QColor m_matchTextColor;
    QColor m_currentMatchColor;
    QColor m_currentMatchTextColor;
};
