/*
 * Turns mouse, Space, hover and focus events into the pressed, hovered and visualFocus states, and
 * places the two visual parts. Handlers change those states only through setPressed, setHovered
 * and setVisualFocus, which signal real changes alone. A click comes from a mouse or Space
 * release, after the pressed state has been cleared. A lost pointer grab, lost focus, disabling or
 * hiding ends a press without a click. Changes of size, padding or parts end in layOut.
 */
#include "button_control.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "keyboard_focus.h"

ButtonControl::ButtonControl(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    // setFocusPolicy returns early for the default StrongFocus, so Tab focus has to be switched on
    // here to match it.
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
    // QFont's equality ignores the resolve mask, so a font that differs only in which attributes
    // were set explicitly still counts as a change.
    if (m_font == font && m_font.resolveMask() == font.resolveMask())
        return;
    m_font = font;
    emit fontChanged();
}

void ButtonControl::setContentItem(QQuickItem *item)
{
    if (m_contentItem == item)
        return;
    replacePart(m_contentItem, item, &ButtonControl::implicitContentWidthChanged,
                &ButtonControl::implicitContentHeightChanged);
    emit contentItemChanged();
}

// Only the default z of 0 is lowered; a background that brings its own z keeps it.
void ButtonControl::setBackground(QQuickItem *item)
{
    if (m_background == item)
        return;
    // Under everything else the button holds.
    if (item && item->z() == 0)
        item->setZ(-1);
    replacePart(m_background, item, &ButtonControl::implicitBackgroundWidthChanged,
                &ButtonControl::implicitBackgroundHeightChanged);
    emit backgroundChanged();
}

void ButtonControl::replacePart(QPointer<QQuickItem> &part, QQuickItem *item, void (ButtonControl::*widthChanged)(),
                                void (ButtonControl::*heightChanged)())
{
    if (part) {
        // A look that replaces the base's part: the base's item stays owned by its QML parent,
        // out of the scene.
        part->disconnect(this);
        part->setVisible(false);
        part->setParentItem(nullptr);
    }
    part = item;
    if (item) {
        // This sets the visual parent only; the QObject parent, and with it the ownership, stays
        // as it was.
        item->setParentItem(this);
        connect(item, &QQuickItem::implicitWidthChanged, this, widthChanged);
        connect(item, &QQuickItem::implicitHeightChanged, this, heightChanged);
    }
    // Laid out before the signals, so handlers find the new part in place.
    layOut();
    emit(this->*widthChanged)();
    emit(this->*heightChanged)();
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
    // An unset side differs from one set to the same value as the common padding: the set one no
    // longer follows later changes of it.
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
    // Cleared by hand, since a leave event cannot be counted on once hover is off.
    if (!enabled)
        setHovered(false);
    emit hoverEnabledChanged();
}

void ButtonControl::setFocusPolicy(Qt::FocusPolicy policy)
{
    if (m_focusPolicy == policy)
        return;
    m_focusPolicy = policy;
    // StrongFocus contains the TabFocus bit and turns Tab on; ClickFocus alone turns it off.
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
    // Worked out before setPressed(false) clears m_pressed.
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
    // Auto-repeat is swallowed without pressing again, so holding Space gives one click; Space
    // with a modifier goes to the base class.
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
    // Modifiers are not checked here, so the press still ends if Shift went down meanwhile.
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
    // Left unaccepted, so that items behind the button can get the hover too.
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
    // boolValue is meaningful only for some kinds of change, so the kind is tested first.
    if ((change == ItemEnabledHasChanged || change == ItemVisibleHasChanged) && !value.boolValue) {
        setPressed(false);
        setHovered(false);
    }
}

void ButtonControl::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A pure move needs no layout, as the parts are placed relative to the button.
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

// With width 100 and side paddings of 12 the content is 76 wide; at width 20 it is 0 rather than
// -4.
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
