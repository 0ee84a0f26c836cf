#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;
class TrayIcon;

// What the desktop shows of the unread count outside the window's content: the window asks for
// attention (QWindow::alert) whenever the count grows while it is not the active one, and, where
// the desktop has a system tray (a StatusNotifierItem host on Linux desktops, else an X11 tray,
// the notification area on Windows) and the setting allows it, an icon in the tray: the app's
// icon with the count drawn on it, a tooltip that says it, a click that brings the window
// forward, and a menu with "Apri Murvo" and "Esci". A desktop without a tray simply shows none.
// Closing the window still ends the program. Made once, for the one window, by main().
class UnreadIndicators : public QObject
{
public:
    UnreadIndicators(QWindow *window, bool tray, QObject *parent = nullptr);
    ~UnreadIndicators() override;

    // The tray icon, while there is one (the portable notifications show their messages on it).
    TrayIcon *tray() const { return m_tray; }
    static UnreadIndicators *current();

    // The tray's picture for a count as the window title shows it ("3", "99+"; empty: none):
    // the app's icon with the count on a badge in its top end corner.
    static QImage trayImage(const QString &count, int size = 64);

private:
    void update();
    void bringForward();

    QPointer<QWindow> m_window;
    TrayIcon *m_tray = nullptr;
    int m_messages = -1; // the count the tray shows
};
