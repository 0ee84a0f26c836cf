/*
 * Turns announced arrivals into a window alert plus a notification, and clicks on notifications
 * into requests to open a conversation. The two directions share m_opening: onArrived() records
 * whether a conversation needs opening, and onActivated() reads it later.
 */
#include "app/arrival_alerts.h"

#include <QWindow>

#include "domain/unread_watcher.h"
#include "foundation/app_settings.h"

#if MURVO_DESKTOP_INTEGRATION
#include "app/desktop_notifier.h"
#else
#include "app/tray_notifier.h"
#endif

ArrivalAlerts::ArrivalAlerts(QWindow *window, QObject *parent) : ArrivalAlerts(window, platformNotifier(), parent) {}

ArrivalAlerts::ArrivalAlerts(QWindow *window, std::unique_ptr<Notifier> notifier, QObject *parent)
    : QObject(parent), m_window(window), m_notifier(std::move(notifier))
{
    connect(Arrivals::instance(), &Arrivals::arrived, this, &ArrivalAlerts::onArrived);
    connect(Arrivals::instance(), &Arrivals::viewClosed, m_notifier.get(), &Notifier::withdraw);
    connect(m_notifier.get(), &Notifier::activated, this, &ArrivalAlerts::onActivated);
}

ArrivalAlerts::~ArrivalAlerts() = default;

std::unique_ptr<Notifier> ArrivalAlerts::platformNotifier()
{
#if MURVO_DESKTOP_INTEGRATION
    return std::make_unique<DesktopNotifier>();
#else
    return std::make_unique<TrayNotifier>();
#endif
}

void ArrivalAlerts::onArrived(const Arrival &arrival)
{
    // The window is a QPointer, so it turns null if the window is destroyed first.
    if (!AppSettings::instance().notifications || !m_window || m_window->isActive())
        return;
    // Zero means the alert lasts until the window becomes active.
    m_window->alert(0);
    // The latest arrival decides, so a conversation whose view has since opened is taken out
    // again.
    if (arrival.opens)
        m_opening.insert(arrival.conversation);
    else
        m_opening.remove(arrival.conversation);
    m_notifier->notify(m_window, arrival);
}

void ArrivalAlerts::onActivated(const QString &conversation)
{
    if (!m_opening.contains(conversation))
        return; // its view still shows it: the window in front is all it takes
    static const QString threadPrefix = QStringLiteral("dm-");
    bool ok = false;
    // "dm-42" gives thread 42; without the prefix, or with "dm-x", ok stays false and nothing is
    // opened.
    const qint64 thread = conversation.startsWith(threadPrefix) ? conversation.mid(threadPrefix.size()).toLongLong(&ok) : 0;
    if (ok)
        UnreadWatcher::instance()->requestOpen(thread);
}
