#include "app/tray_notifier.h"

#include <QGuiApplication>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QWindow>

TrayNotifier::TrayNotifier(QObject *parent) : Notifier(parent) {}

TrayNotifier::~TrayNotifier() = default;

void TrayNotifier::notify(QWindow *window, const Arrival &arrival)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_tray) {
        QIcon icon = QGuiApplication::windowIcon();
        if (icon.isNull())
            icon = QIcon(QStringLiteral(":/Murvo/assets/logo.png"));
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(QStringLiteral("Murvo"));
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &TrayNotifier::bringForward);
    }
    m_window = window;
    m_shown = arrival.conversation;
    m_tray->show();
    // Windows draws the balloon from plain strings, and where Qt draws it itself its labels are
    // plain text: nothing in them is read as markup.
    m_tray->showMessage(title(arrival), firstLine(arrival.text), QSystemTrayIcon::NoIcon);
}

void TrayNotifier::withdraw(const QString &conversation)
{
    if (!m_tray || conversation != m_shown)
        return;
    m_shown.clear();
    m_tray->hide();
}

void TrayNotifier::bringForward()
{
    QWindow *window = m_window;
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->raise();
    window->requestActivate();
}
