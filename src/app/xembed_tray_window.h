#pragma once

#include <QIcon>
#include <QPoint>
#include <QRasterWindow>

// The tray icon's own window where the X11 tray is the only one (no StatusNotifierItem host):
// a small window the tray embeds (XEmbed), showing the icon's picture. It only reports what the
// pointer does; the menu and the tooltip are the tray icon's business.
//
// Qt's X11 platform embeds a window of this name by itself: on creation it asks the tray to dock
// it, in the tray's own visual (with transparency where the tray offers it), and maps it once the
// tray says it is embedded. So the window must be made while a tray runs, and made again for a
// tray that starts later.
class XEmbedTrayWindow : public QRasterWindow
{
    Q_OBJECT

public:
    XEmbedTrayWindow();

    void setIcon(const QIcon &icon);

signals:
    void clicked();                         // the left button (each press of a double click)
    void menuRequested(QPoint globalPos);   // the right button
    void hovered(QPoint globalPos);         // the pointer came over the icon, or moved on it
    void left();                            // the pointer left, or a button went down

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QIcon m_icon;
};
