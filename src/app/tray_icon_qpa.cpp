// The tray icon of the desktop build: the platform's own where it has one, else an X11 icon
// window of ours; no widgets either way (see tray_icon.h).

#include "app/tray_icon.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

#include "app/xembed_tray_window.h"

namespace {

// The X11 tray's window on the primary screen, where the platform is X11 and a tray runs.
void *x11Tray()
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!native || !screen || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return native->nativeResourceForScreen(QByteArrayLiteral("traywindow"), screen);
}

// Keeps a window on the screen the point is on.
QPoint placed(QPoint at, QSize size)
{
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    return QPoint(qBound(area.left(), at.x(), qMax(area.left(), area.right() - size.width() + 1)),
                  qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - size.height() + 1)));
}

constexpr int toolTipDelayMs = 700;

} // namespace

struct TrayIcon::Platform
{
    // The platform's icon, with the platform's menu where it makes one.
    std::unique_ptr<QPlatformSystemTrayIcon> icon;
    std::unique_ptr<QPlatformMenu> menu;
    std::vector<std::unique_ptr<QPlatformMenuItem>> items;
    // Ours, in the X11 tray.
    std::unique_ptr<XEmbedTrayWindow> window;
    void *tray = nullptr; // the X11 tray it docked in
    // The menu and the tooltip we draw, while they show.
    QPointer<QQuickWindow> menuWindow;
    QPointer<QQuickWindow> toolTipWindow;
    QTimer toolTipTimer;
    QPoint pointer;
    // Watches for presses outside the menu, which its grab sends to it.
    std::unique_ptr<QObject> outsideClicks;
};

namespace {

class OutsideClicks : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *window = qobject_cast<QWindow *>(watched);
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (window && !QRect(QPoint(), window->size()).contains(at)) {
                window->close();
                return true;
            }
        }
        return false;
    }
};

} // namespace

TrayIcon::TrayIcon(QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_platform(std::make_unique<Platform>())
{
    m_platform->toolTipTimer.setSingleShot(true);
    m_platform->toolTipTimer.setInterval(toolTipDelayMs);
    connect(&m_platform->toolTipTimer, &QTimer::timeout, this, [this] {
        if (m_toolTip.isEmpty() || !m_engine || m_platform->menuWindow)
            return;
        if (!m_platform->toolTipWindow) {
            QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Murvo/TrayToolTipWindow.qml")));
            m_platform->toolTipWindow = qobject_cast<QQuickWindow *>(component.create());
            if (!m_platform->toolTipWindow)
                return;
            static_cast<QObject *>(m_platform->toolTipWindow)->setParent(this);
        }
        QQuickWindow *tip = m_platform->toolTipWindow;
        tip->setProperty("text", m_toolTip);
        tip->setPosition(placed(m_platform->pointer + QPoint(0, 20), tip->size()));
        tip->show();
    });
    // An X11 tray that starts (or starts again) after the icon was shown gets it then.
    if (QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        native && QGuiApplication::platformName() == QLatin1String("xcb")) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(trayChanged()));
    }
}

TrayIcon::~TrayIcon()
{
    // In order: the platform's icon lets go of its menu before the menu and its entries go.
    uninstall();
}

void TrayIcon::setIcon(const QIcon &icon)
{
    m_icon = icon;
    if (m_platform->icon)
        m_platform->icon->updateIcon(icon);
    if (m_platform->window)
        m_platform->window->setIcon(icon);
}

void TrayIcon::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
    if (m_platform->icon)
        m_platform->icon->updateToolTip(toolTip);
    if (m_platform->toolTipWindow)
        m_platform->toolTipWindow->setProperty("text", toolTip);
}

void TrayIcon::addMenuEntry(const QString &text, std::function<void()> action)
{
    m_entries.append({text, std::move(action)});
}

void TrayIcon::pickMenuEntry(int index)
{
    if (m_platform->menuWindow)
        m_platform->menuWindow->close();
    runMenuEntry(index);
}

void TrayIcon::show()
{
    m_visible = true;
    install();
}

void TrayIcon::hide()
{
    m_visible = false;
    uninstall();
}

void TrayIcon::showMessage(const QString &title, const QString &text)
{
    // Only the platform's icon has balloons; the desktop build's messages go through the
    // notification service.
    if (m_platform->icon && m_platform->icon->supportsMessages())
        m_platform->icon->showMessage(title, text, QIcon(), QPlatformSystemTrayIcon::NoIcon, 10000);
}

bool TrayIcon::isSystemTrayAvailable()
{
    if (QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme()) {
        const std::unique_ptr<QPlatformSystemTrayIcon> icon(theme->createPlatformSystemTrayIcon());
        if (icon)
            return icon->isSystemTrayAvailable();
    }
    return x11Tray() != nullptr;
}

void TrayIcon::install()
{
    if (m_platform->icon || m_platform->window)
        return;
    if (QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme()) {
        std::unique_ptr<QPlatformSystemTrayIcon> icon(theme->createPlatformSystemTrayIcon());
        if (icon && icon->isSystemTrayAvailable()) {
            installPlatformIcon(std::move(icon));
            return;
        }
    }
    if (x11Tray())
        installWindow();
}

void TrayIcon::installPlatformIcon(std::unique_ptr<QPlatformSystemTrayIcon> icon)
{
    QPlatformSystemTrayIcon *platformIcon = icon.get();
    m_platform->icon = std::move(icon);
    platformIcon->init();
    connect(platformIcon, &QPlatformSystemTrayIcon::activated, this,
            [this](QPlatformSystemTrayIcon::ActivationReason reason) {
        if (reason == QPlatformSystemTrayIcon::Trigger || reason == QPlatformSystemTrayIcon::DoubleClick)
            emit activated();
    });
    connect(platformIcon, &QPlatformSystemTrayIcon::messageClicked, this, &TrayIcon::messageClicked);
    // A platform that draws no menu of its own asks for ours.
    connect(platformIcon, &QPlatformSystemTrayIcon::contextMenuRequested, this,
            [this](QPoint at, const QPlatformScreen *) {
        if (!m_platform->menu)
            showMenu(at);
    });
    m_platform->menu.reset(platformIcon->createMenu());
    if (QPlatformMenu *menu = m_platform->menu.get()) {
        for (int i = 0; i < m_entries.size(); ++i) {
            std::unique_ptr<QPlatformMenuItem> item(menu->createMenuItem());
            if (!item)
                continue;
            item->setTag(quintptr(i));
            item->setText(m_entries.at(i).first);
            item->setEnabled(true);
            item->setVisible(true);
            connect(item.get(), &QPlatformMenuItem::activated, this, [this, i] { pickMenuEntry(i); },
                    Qt::QueuedConnection);
            menu->insertMenuItem(item.get(), nullptr);
            m_platform->items.push_back(std::move(item));
        }
        menu->setEnabled(true);
        menu->setVisible(true);
        platformIcon->updateMenu(menu);
    }
    platformIcon->updateIcon(m_icon);
    platformIcon->updateToolTip(m_toolTip);
}

void TrayIcon::installWindow()
{
    m_platform->tray = x11Tray();
    m_platform->window = std::make_unique<XEmbedTrayWindow>();
    XEmbedTrayWindow *window = m_platform->window.get();
    window->setIcon(m_icon);
    connect(window, &XEmbedTrayWindow::clicked, this, &TrayIcon::activated);
    connect(window, &XEmbedTrayWindow::menuRequested, this, &TrayIcon::showMenu);
    connect(window, &XEmbedTrayWindow::hovered, this, [this](QPoint at) {
        m_platform->pointer = at;
        if (!m_platform->toolTipWindow || !m_platform->toolTipWindow->isVisible())
            m_platform->toolTipTimer.start();
    });
    connect(window, &XEmbedTrayWindow::left, this, &TrayIcon::hideToolTip);
    // Made while the tray runs, the window asks it to dock; the tray maps it.
    window->show();
}

void TrayIcon::uninstall()
{
    hideToolTip();
    if (m_platform->menuWindow)
        m_platform->menuWindow->close();
    if (m_platform->icon) {
        m_platform->icon->cleanup();
        m_platform->items.clear();
        m_platform->menu.reset();
        m_platform->icon.reset();
    }
    m_platform->window.reset();
}

void TrayIcon::trayChanged()
{
    // The tray went away, or a new one started: the old window is of no use to either.
    if (!m_visible || m_platform->icon || (m_platform->window && m_platform->tray == x11Tray()))
        return;
    uninstall();
    if (x11Tray())
        installWindow();
}

void TrayIcon::showMenu(QPoint at)
{
    hideToolTip();
    if (!m_engine || m_entries.isEmpty())
        return;
    if (m_platform->menuWindow) {
        m_platform->menuWindow->close();
        return;
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Murvo/TrayMenuWindow.qml")));
    auto *menu = qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
        {{QStringLiteral("entries"), menuEntries()}}));
    if (!menu)
        return;
    static_cast<QObject *>(menu)->setParent(this);
    m_platform->menuWindow = menu;
    connect(menu, SIGNAL(picked(int)), this, SLOT(pickMenuEntry(int)));
    // Closed, it goes.
    connect(menu, &QWindow::visibleChanged, menu, [menu](bool visible) {
        if (!visible)
            menu->deleteLater();
    });
    if (!m_platform->outsideClicks)
        m_platform->outsideClicks = std::make_unique<OutsideClicks>();
    menu->installEventFilter(m_platform->outsideClicks.get());
    menu->setPosition(placed(at, menu->size()));
    menu->show();
    menu->requestActivate();
    // Every press then comes to the menu, so that one outside closes it; Qt takes the grab
    // back when the window goes.
    QTimer::singleShot(0, menu, [menu] {
        menu->setKeyboardGrabEnabled(true);
        menu->setMouseGrabEnabled(true);
    });
}

void TrayIcon::hideToolTip()
{
    m_platform->toolTipTimer.stop();
    if (m_platform->toolTipWindow)
        m_platform->toolTipWindow->hide();
}
