#pragma once

#include <QPointer>
#include <QString>

#include "foundation/notifier.h"

class TrayIcon;

// The portable notifications, for a build without the desktop integration (Windows, or a
// desktop without D-Bus): the system tray's message balloon. A message needs an icon in the
// tray: the one with the unread count where it shows, otherwise one put there with the first
// arrival; without a tray nothing shows and nothing else changes. The tray holds one message at
// a time, so the newest arrival replaces whatever shows; a click on it brings the window
// forward, and a conversation whose view went away takes the icon that came with its message,
// and the message with it, out of the tray until the next arrival.
class TrayNotifier : public Notifier
{
public:
    explicit TrayNotifier(QObject *parent = nullptr);
    ~TrayNotifier() override;

    void notify(QWindow *window, const Arrival &arrival) override;
    void withdraw(const QString &conversation) override;

private:
    TrayIcon *tray();
    void bringForward();

    TrayIcon *m_own = nullptr;     // put there for the messages alone
    QPointer<TrayIcon> m_shared;   // the unread count's, when there is one
    QPointer<QWindow> m_window;
    QString m_shown; // the conversation whose message the tray holds
};
