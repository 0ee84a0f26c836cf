#include "button_control.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "keyboard_focus.h"

ButtonControl::ButtonControl(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
    setAcceptHoverEvents(true);
}

void ButtonControl::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit textChanged();
}

void ButtonControl::setFont(const QFont &font)
{
    if (m_font == font && m_font.resolveMask() == font.resolveMask())
        return;
    m_font = font;
    emit fontChanged();
}

void ButtonControl::setContentItem(QQuickItem *item)
{
    if (m_contentItem == item)
        return;
    if (m_contentItem) {
        // A look that replaces the base's content: the base's item stays owned by its QML
        // parent, out of the scene.
        m_contentItem->disconnect(this);
        m_contentItem->setVisible(false);
        m_contentItem->setParentItem(nullptr);
    }
    m_contentItem = item;
    if (item) {
        item->setParentItem(this);
        connect(item, &QQuickItem::implicitWidthChanged, this, &ButtonControl::implicitContentWidthChanged);
        connect(item, &QQuickItem::implicitHeightChanged, this, &ButtonControl::implicitContentHeightChanged);
        if (m_background)
            item->stackAfter(m_background);
    }
    layOut();
    emit contentItemChanged();
    emit implicitContentWidthChanged();
    emit implicitContentHeightChanged();
}

void ButtonControl::setBackground(QQuickItem *item)
{
    if (m_background == item)
        return;
    if (m_background) {
        m_background->disconnect(this);
        m_background->setVisible(false);
        m_background->setParentItem(nullptr);
    }
    m_background = item;
    if (item) {
        item->setParentItem(this);
        // Under everything else the button holds.
        if (item->z() == 0)
            item->setZ(-1);
        connect(item, &QQuickItem::implicitWidthChanged, this, &ButtonControl::implicitBackgroundWidthChanged);
        connect(item, &QQuickItem::implicitHeightChanged, this, &ButtonControl::implicitBackgroundHeightChanged);
    }
    layOut();
    emit backgroundChanged();
    emit implicitBackgroundWidthChanged();
    emit implicitBackgroundHeightChanged();
}

void ButtonControl::setPadding(qreal padding)
{
    if (qFuzzyCompare(m_padding, padding))
        return;
    m_padding = padding;
    layOut();
    emit paddingChanged();
}

void ButtonControl::setSide(std::optional<qreal> &side, std::optional<qreal> padding)
{
    if (side == padding)
        return;
    side = padding;
    layOut();
    emit paddingChanged();
}

void ButtonControl::setHoverEnabled(bool enabled)
{
    if (acceptHoverEvents() == enabled)
        return;
    setAcceptHoverEvents(enabled);
    if (!enabled)
        setHovered(false);
    emit hoverEnabledChanged();
}

void ButtonControl::setFocusPolicy(Qt::FocusPolicy policy)
{
    if (m_focusPolicy == policy)
        return;
    m_focusPolicy = policy;
    setActiveFocusOnTab((policy & Qt::TabFocus) == Qt::TabFocus);
    emit focusPolicyChanged();
}

void ButtonControl::mousePressEvent(QMouseEvent *event)
{
    if ((m_focusPolicy & Qt::ClickFocus) == Qt::ClickFocus && !QGuiApplication::styleHints()->setFocusOnTouchRelease())
        forceActiveFocus(Qt::MouseFocusReason);
    setPressed(true);
    event->accept();
}

void ButtonControl::mouseMoveEvent(QMouseEvent *event)
{
    // Dragged off, the button lets go; back over it, it is pressed again.
    setPressed(contains(event->position()));
    event->accept();
}

void ButtonControl::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && contains(event->position());
    setPressed(false);
    event->accept();
    if (click)
        emit clicked();
}

void ButtonControl::mouseUngrabEvent()
{
    // A list that scrolls takes the pointer away: no click.
    setPressed(false);
}

void ButtonControl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            setPressed(true);
        event->accept();
        return;
    }
    QQuickItem::keyPressEvent(event);
}

void ButtonControl::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        event->accept();
        if (m_pressed) {
            setPressed(false);
            emit clicked();
        }
        return;
    }
    QQuickItem::keyReleaseEvent(event);
}

void ButtonControl::hoverEnterEvent(QHoverEvent *event)
{
    setHovered(true);
    event->ignore();
}

void ButtonControl::hoverLeaveEvent(QHoverEvent *event)
{
    setHovered(false);
    event->ignore();
}

void ButtonControl::focusInEvent(QFocusEvent *event)
{
    QQuickItem::focusInEvent(event);
    setVisualFocus(KeyboardFocusAttached::fromKeyboard(event->reason()));
}

void ButtonControl::focusOutEvent(QFocusEvent *event)
{
    QQuickItem::focusOutEvent(event);
    setVisualFocus(false);
    // Space held while the focus went elsewhere never clicks.
    setPressed(false);
}

void ButtonControl::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if ((change == ItemEnabledHasChanged || change == ItemVisibleHasChanged) && !value.boolValue) {
        setPressed(false);
        setHovered(false);
    }
}

void ButtonControl::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        layOut();
}

void ButtonControl::componentComplete()
{
    QQuickItem::componentComplete();
    layOut();
}

void ButtonControl::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    emit pressedChanged();
}

void ButtonControl::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    emit hoveredChanged();
}

void ButtonControl::setVisualFocus(bool visualFocus)
{
    if (m_visualFocus == visualFocus)
        return;
    m_visualFocus = visualFocus;
    emit visualFocusChanged();
}

void ButtonControl::layOut()
{
    if (m_background) {
        m_background->setPosition(QPointF(0, 0));
        m_background->setSize(size());
    }
    if (m_contentItem) {
        m_contentItem->setPosition(QPointF(leftPadding(), topPadding()));
        m_contentItem->setSize(QSizeF(qMax<qreal>(0, width() - leftPadding() - rightPadding()),
                                      qMax<qreal>(0, height() - topPadding() - bottomPadding())));
    }
}
