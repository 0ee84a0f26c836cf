#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

#include "foundation/arrivals.h"
#include "foundation/notifier.h"

class QWindow;

// Decides what the user of the app's window is told of the arrivals the feeds and the unread
// watcher announce: while notifications are on and the window is not the active one, the
// window asks for attention (the taskbar says it too, also where nothing can show a
// notification) and the platform's notifier shows the arrival; a conversation whose view went
// away has its notification withdrawn. A click on the notification of a conversation that no
// view showed (the watcher's) asks the views to open it, once the window is in front. Made
// once, for the one window, by main().
class ArrivalAlerts : public QObject
{
public:
    // With the platform's notifier (platformNotifier()).
    explicit ArrivalAlerts(QWindow *window, QObject *parent = nullptr);
    ArrivalAlerts(QWindow *window, std::unique_ptr<Notifier> notifier, QObject *parent = nullptr);
    ~ArrivalAlerts() override;

    // Freedesktop notifications on the session bus where the build has the desktop
    // integration (Linux); the system tray's messages elsewhere.
    static std::unique_ptr<Notifier> platformNotifier();

    Notifier *notifier() const { return m_notifier.get(); }

private:
    void onArrived(const Arrival &arrival);
    void onActivated(const QString &conversation);

    QPointer<QWindow> m_window;
    std::unique_ptr<Notifier> m_notifier;
    QSet<QString> m_opening; // conversations whose notification opens them when clicked
};
