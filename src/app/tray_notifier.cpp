#include "app/tray_notifier.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QWindow>

#include "app/tray_icon.h"
#include "app/unread_indicators.h"

TrayNotifier::TrayNotifier(QObject *parent) : Notifier(parent) {}

TrayNotifier::~TrayNotifier() = default;

TrayIcon *TrayNotifier::tray()
{
    // The tray icon with the unread count, while there is one: it stays, and carries the messages.
    if (UnreadIndicators *indicators = UnreadIndicators::current(); indicators && indicators->tray()) {
        if (m_shared != indicators->tray()) {
            m_shared = indicators->tray();
            connect(m_shared, &TrayIcon::messageClicked, this, &TrayNotifier::bringForward);
        }
        return m_shared;
    }
    if (!m_own) {
        QIcon icon = QGuiApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon(QStringLiteral(":/Murvo/assets/logo.png"));
        m_own = new TrayIcon(m_window ? qmlEngine(m_window) : nullptr, this);
        m_own->setIcon(icon);
        m_own->setToolTip(QStringLiteral("Murvo"));
        connect(m_own, &TrayIcon::messageClicked, this, &TrayNotifier::bringForward);
    }
    return m_own;
}

void TrayNotifier::notify(QWindow *window, const Arrival &arrival)
{
    if (!TrayIcon::isSystemTrayAvailable())
        return;
    m_window = window;
    TrayIcon *icon = tray();
    m_shown = arrival.conversation;
    icon->show();
    icon->showMessage(title(arrival), firstLine(arrival.text));
}

void TrayNotifier::withdraw(const QString &conversation)
{
    if (conversation != m_shown)
        return;
    m_shown.clear();
    // Only the icon that came with the message goes, and the message with it; the unread
    // count's icon stays (a message on it goes by itself).
    if (m_own && m_own->isVisible())
        m_own->hide();
}

void TrayNotifier::bringForward()
{
    QWindow *window = m_window;
    if (!window || m_shown.isEmpty())
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
    emit activated(m_shown);
}
