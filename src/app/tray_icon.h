#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPlatformSystemTrayIcon;
class QQmlEngine;

// The app's one icon in the system tray: a picture, a tooltip, a menu of plain entries, a click
// that activates it, and (where the platform shows them) a message balloon. Nothing shows until
// show(), and nothing shows where the desktop has no tray.
//
// Built with the desktop integration (Linux) it needs no widgets: the platform's own tray icon
// where there is one (a StatusNotifierItem host on the session bus), else an icon window of ours
// docked in the X11 tray, with a menu and a tooltip drawn by the engine given; an X11 tray that
// starts, or starts again, later gets the icon then. The portable build leaves all of it to
// QSystemTrayIcon, which needs a QApplication.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // The engine draws the menu and the tooltip where the platform draws none (may be null:
    // then there are none).
    explicit TrayIcon(QQmlEngine *engine, QObject *parent = nullptr);
    ~TrayIcon() override;

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon);
    QString toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip);

    // The menu's entries, in order; picking one runs its action.
    void addMenuEntry(const QString &text, std::function<void()> action);
    QStringList menuEntries() const;

    void show();
    void hide();
    bool isVisible() const { return m_visible; }

    // A balloon with a title and a line of text (plain), on the icon; not every platform has one.
    void showMessage(const QString &title, const QString &text);

    // Whether the desktop has a tray to show an icon in, now.
    static bool isSystemTrayAvailable();

public slots:
    void pickMenuEntry(int index);

signals:
    // A click or a double click on the icon.
    void activated();
    void messageClicked();

private slots:
    void trayChanged(); // an X11 tray started or went away

private:
    struct Platform;

    void runMenuEntry(int index);

    // The desktop build's: the icon's making and unmaking, our menu and tooltip.
    void install();
    void installPlatformIcon(std::unique_ptr<QPlatformSystemTrayIcon> icon);
    void installWindow();
    void uninstall();
    void showMenu(QPoint at);
    void hideToolTip();

    QQmlEngine *m_engine;
    QIcon m_icon;
    QString m_toolTip;
    QList<std::pair<QString, std::function<void()>>> m_entries;
    bool m_visible = false;
    std::unique_ptr<Platform> m_platform;
};
