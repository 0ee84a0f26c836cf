#include "app/unread_indicators.h"

#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QWindow>

#include "app/tray_icon.h"
#include "domain/read_state.h"
#include "domain/unread_text.h"
#include "domain/unread_watcher.h"

namespace {

UnreadIndicators *currentIndicators = nullptr;

QImage appIcon(int size)
{
    // Decoded once: the tray asks for six sizes at every change of the count.
    static const QImage logo(QStringLiteral(":/Murvo/assets/logo.png"));
    if (logo.isNull()) {
        QImage blank(size, size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }
    return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

UnreadIndicators::UnreadIndicators(QWindow *window, bool tray, QObject *parent) : QObject(parent), m_window(window)
{
    currentIndicators = this;
    UnreadWatcher *watcher = UnreadWatcher::instance();
    connect(watcher->readState(), &ReadState::grew, this, [this] {
        if (m_window && !m_window->isActive())
            m_window->alert(0);
    });
    if (!tray)
        return;
    // Where the platform draws no menu or tooltip of its own, the window's engine draws them.
    m_tray = new TrayIcon(window ? qmlEngine(window) : nullptr, this);
    m_tray->addMenuEntry(QStringLiteral("Apri Murvo"), [this] { bringForward(); });
    m_tray->addMenuEntry(QStringLiteral("Esci"), [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    connect(m_tray, &TrayIcon::activated, this, &UnreadIndicators::bringForward);
    connect(watcher, &UnreadWatcher::countsChanged, this, &UnreadIndicators::update);
    update();
    // Where there is no tray, nothing shows and nothing is said.
    m_tray->show();
}

UnreadIndicators::~UnreadIndicators()
{
    if (currentIndicators == this)
        currentIndicators = nullptr;
}

UnreadIndicators *UnreadIndicators::current()
{
    return currentIndicators;
}

void UnreadIndicators::update()
{
    const int messages = UnreadWatcher::instance()->unreadMessages();
    if (messages == m_messages)
        return;
    m_messages = messages;
    const QString count = messages > 0 ? unread_text::total(messages) : QString();
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(trayImage(count, size)));
    m_tray->setIcon(icon);
    m_tray->setToolTip(unread_text::trayToolTip(messages));
}

QImage UnreadIndicators::trayImage(const QString &count, int size)
{
    QImage image = appIcon(size);
    if (count.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A badge over the top end of the icon, big enough to read at tray sizes: over half of it.
    QFont font(QStringLiteral("Roboto"));
    font.setBold(true);
    font.setPixelSize(qMax(7, size * 9 / 16));
    painter.setFont(font);
    const int textWidth = painter.fontMetrics().horizontalAdvance(count);
    const int height = qMax(9, size * 5 / 8);
    const int width = qMin(size, qMax(height, textWidth + height / 2));
    const QRectF badge(size - width, 0, width, height);
    QPainterPath pill;
    pill.addRoundedRect(badge, height / 2.0, height / 2.0);
    painter.fillPath(pill, QColor(0xB3, 0x26, 0x1E)); // Material's error red, readable on any panel
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, count);
    return image;
}

void UnreadIndicators::bringForward()
{
    QWindow *window = m_window;
    if (!window)
        return;
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}
