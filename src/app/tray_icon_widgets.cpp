// The tray icon of the portable build: QSystemTrayIcon with a QMenu, which draw themselves
// where the platform does not (see tray_icon.h).

#include "app/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

struct TrayIcon::Platform
{
    QSystemTrayIcon icon;
    QMenu menu;
};

TrayIcon::TrayIcon(QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_platform(std::make_unique<Platform>())
{
    m_platform->icon.setContextMenu(&m_platform->menu);
    connect(&m_platform->icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
    connect(&m_platform->icon, &QSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setIcon(const QIcon &icon)
{
    m_icon = icon;
    m_platform->icon.setIcon(icon);
}

void TrayIcon::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
    m_platform->icon.setToolTip(toolTip);
}

void TrayIcon::addMenuEntry(const QString &text, std::function<void()> action)
{
    const int index = int(m_entries.size());
    m_entries.append({text, std::move(action)});
    QAction *entry = m_platform->menu.addAction(text);
    connect(entry, &QAction::triggered, this, [this, index] { pickMenuEntry(index); });
}

void TrayIcon::pickMenuEntry(int index)
{
    runMenuEntry(index);
}

void TrayIcon::show()
{
    m_visible = true;
    m_platform->icon.show();
}

void TrayIcon::hide()
{
    m_visible = false;
    m_platform->icon.hide();
}

void TrayIcon::showMessage(const QString &title, const QString &text)
{
    // Windows draws the balloon from plain strings, and where Qt draws it itself its labels are
    // plain text: nothing in them is read as markup.
    m_platform->icon.showMessage(title, text, QSystemTrayIcon::NoIcon);
}

bool TrayIcon::isSystemTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// QSystemTrayIcon follows the X11 tray by itself.
void TrayIcon::trayChanged() {}
