#include "app/xembed_tray_window.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

XEmbedTrayWindow::XEmbedTrayWindow()
{
    // The name Qt's X11 platform knows an embedded tray icon by (see the header).
    setObjectName(QStringLiteral("QSystemTrayIconSysWindow"));
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    // The size trays expect at first; they resize it to their own.
    resize(22, 22);
    setMinimumSize(QSize(22, 22));
}

void XEmbedTrayWindow::setIcon(const QIcon &icon)
{
    m_icon = icon;
    update();
}

void XEmbedTrayWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The tray's background shows through where the picture is transparent.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_icon.paint(&painter, QRect(QPoint(), size()));
}

void XEmbedTrayWindow::mousePressEvent(QMouseEvent *event)
{
    emit left();
    if (event->button() == Qt::LeftButton)
        emit clicked();
    else if (event->button() == Qt::RightButton)
        emit menuRequested(event->globalPosition().toPoint());
}

void XEmbedTrayWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        emit hovered(event->globalPosition().toPoint());
}

bool XEmbedTrayWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Enter)
        emit hovered(static_cast<QEnterEvent *>(event)->globalPosition().toPoint());
    else if (event->type() == QEvent::Leave)
        emit left();
    return QRasterWindow::event(event);
}
