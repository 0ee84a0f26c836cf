/*
 * Holds a button's state and offers it to QML as properties whose setters signal only a real
 * change. Pointer, key, hover and focus input arrives in the protected overrides, which feed the
 * read-only pressed, hovered and visualFocus properties. The content item and the background are
 * supplied from outside; their implicit sizes are passed on as properties, but the button does not
 * set its own implicit size from them. The four side paddings fall back to the common padding
 * until they are set.
 */
#pragma once

#include <QFont>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// What a button does, whatever it looks like: it is pressed with the left button or Space and
// clicks on release inside, lights on hover, takes the focus as its policy says, and knows
// whether that focus came from the keyboard (the ring shows only then). Its look is a
// background that fills it and a content item inside its padding.
class ButtonControl : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QQuickItem *contentItem READ contentItem WRITE setContentItem NOTIFY contentItemChanged)
    Q_PROPERTY(QQuickItem *background READ background WRITE setBackground NOTIFY backgroundChanged)
    Q_PROPERTY(qreal padding READ padding WRITE setPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal leftPadding READ leftPadding WRITE setLeftPadding RESET resetLeftPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal rightPadding READ rightPadding WRITE setRightPadding RESET resetRightPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal topPadding READ topPadding WRITE setTopPadding RESET resetTopPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal bottomPadding READ bottomPadding WRITE setBottomPadding RESET resetBottomPadding NOTIFY paddingChanged)
    Q_PROPERTY(qreal implicitContentWidth READ implicitContentWidth NOTIFY implicitContentWidthChanged)
    Q_PROPERTY(qreal implicitContentHeight READ implicitContentHeight NOTIFY implicitContentHeightChanged)
    Q_PROPERTY(qreal implicitBackgroundWidth READ implicitBackgroundWidth NOTIFY implicitBackgroundWidthChanged)
    Q_PROPERTY(qreal implicitBackgroundHeight READ implicitBackgroundHeight NOTIFY implicitBackgroundHeightChanged)
    Q_PROPERTY(bool pressed READ isPressed NOTIFY pressedChanged)
    Q_PROPERTY(bool down READ isPressed NOTIFY pressedChanged)
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)
    Q_PROPERTY(bool hoverEnabled READ hoverEnabled WRITE setHoverEnabled NOTIFY hoverEnabledChanged)
    Q_PROPERTY(bool visualFocus READ hasVisualFocus NOTIFY visualFocusChanged)
    Q_PROPERTY(Qt::FocusPolicy focusPolicy READ focusPolicy WRITE setFocusPolicy NOTIFY focusPolicyChanged)

public:
    explicit ButtonControl(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QQuickItem *contentItem() const { return m_contentItem; }
    void setContentItem(QQuickItem *item);
    QQuickItem *background() const { return m_background; }
    void setBackground(QQuickItem *item);

    qreal padding() const { return m_padding; }
    void setPadding(qreal padding);
    // With padding 8 and a left padding of 12 this gives 12, while the unset sides give 8; after
    // resetLeftPadding it gives 8 again.
    qreal leftPadding() const { return m_leftPadding.value_or(m_padding); }
    void setLeftPadding(qreal padding) { setSide(m_leftPadding, padding); }
    void resetLeftPadding() { setSide(m_leftPadding, std::nullopt); }
    qreal rightPadding() const { return m_rightPadding.value_or(m_padding); }
    void setRightPadding(qreal padding) { setSide(m_rightPadding, padding); }
    void resetRightPadding() { setSide(m_rightPadding, std::nullopt); }
    qreal topPadding() const { return m_topPadding.value_or(m_padding); }
    void setTopPadding(qreal padding) { setSide(m_topPadding, padding); }
    void resetTopPadding() { setSide(m_topPadding, std::nullopt); }
    qreal bottomPadding() const { return m_bottomPadding.value_or(m_padding); }
    void setBottomPadding(qreal padding) { setSide(m_bottomPadding, padding); }
    void resetBottomPadding() { setSide(m_bottomPadding, std::nullopt); }

    // 0 without a content item, so a size binding in QML still gets a number.
    qreal implicitContentWidth() const { return m_contentItem ? m_contentItem->implicitWidth() : 0; }
    qreal implicitContentHeight() const { return m_contentItem ? m_contentItem->implicitHeight() : 0; }
    qreal implicitBackgroundWidth() const { return m_background ? m_background->implicitWidth() : 0; }
    qreal implicitBackgroundHeight() const { return m_background ? m_background->implicitHeight() : 0; }

    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    // Kept by QQuickItem itself, so there is no member here that could disagree with it.
    bool hoverEnabled() const { return acceptHoverEvents(); }
    void setHoverEnabled(bool enabled);
    bool hasVisualFocus() const { return m_visualFocus; }
    Qt::FocusPolicy focusPolicy() const { return m_focusPolicy; }
    // Only the Tab and click bits of the policy are acted on; the wheel bit is not looked at.
    void setFocusPolicy(Qt::FocusPolicy policy);

signals:
    void textChanged();
    void fontChanged();
    void contentItemChanged();
    void backgroundChanged();
    // Shared by padding and its four sides, so a change of one makes bindings to all five be read
    // again.
    void paddingChanged();
    // Emitted when the item's implicit width changes and also whenever the item is replaced, even
    // if the width stays equal.
    void implicitContentWidthChanged();
    void implicitContentHeightChanged();
    void implicitBackgroundWidthChanged();
    void implicitBackgroundHeightChanged();
    void pressedChanged();
    void hoveredChanged();
    void hoverEnabledChanged();
    void visualFocusChanged();
    void focusPolicyChanged();
    // Carries no position or key, as mouse and Space releases both emit it.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Runs when the mouse grab is taken away; the release then does not come here.
    void mouseUngrabEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void componentComplete() override;

private:
    // `side` is one of the four optional members below; nullopt unsets it.
    void setSide(std::optional<qreal> &side, std::optional<qreal> padding);
    // Puts `item` in the place of the content item or the background, and follows its
    // implicit size with the given signals.
    void replacePart(QPointer<QQuickItem> &part, QQuickItem *item, void (ButtonControl::*widthChanged)(),
                     void (ButtonControl::*heightChanged)());
    // This setter and the next two are the only writers of their members, which keeps each value
    // and its signal together.
    void setPressed(bool pressed);
    void setHovered(bool hovered);
    void setVisualFocus(bool visualFocus);
    // Works with either part missing, and may run before the component is complete, since the
    // setters call it too.
    void layOut();

    QString m_text;
    QFont m_font;
    // Neither pointer owns its part, and each turns null when the part is destroyed elsewhere.
    QPointer<QQuickItem> m_contentItem;
    QPointer<QQuickItem> m_background;
    qreal m_padding = 0;
    // Empty means that the side follows m_padding.
    std::optional<qreal> m_leftPadding;
    std::optional<qreal> m_rightPadding;
    std::optional<qreal> m_topPadding;
    std::optional<qreal> m_bottomPadding;
    // Has to agree with the setActiveFocusOnTab call in the constructor.
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus;
    bool m_pressed = false;
    bool m_hovered = false;
    // True only while the button holds a focus whose reason KeyboardFocusAttached counted as
    // keyboard.
    bool m_visualFocus = false;
};
