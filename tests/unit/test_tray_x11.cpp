// The tray icon where only an X11 tray runs (no StatusNotifierItem host): its own window docks
// in the tray, now or when a tray starts later; a click activates it; the right button opens
// the menu, whose entries run their actions, and which a click elsewhere closes; the pointer
// resting on the icon shows the tooltip. Under a real X server (Xvfb), against a tray manager
// of the test's own that speaks the system tray protocol.

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <xcb/xcb.h>

#include <cstring>
#include <optional>

#include "app/tray_icon.h"
#include "quick_items.h"
#include "x11_test_main.h"

namespace {

// The tray's side of the protocol, on a connection of its own: it owns the tray selection,
// announces itself, and answers a dock request by embedding the window.
class FakeTray
{
public:
    FakeTray()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_selection = atom("_NET_SYSTEM_TRAY_S0");
        m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        m_xembed = atom("_XEMBED");
    }
    ~FakeTray()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }

    void start()
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, 200, 32, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, m_window);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        // "MANAGER" on the root window tells clients that a tray now runs.
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_screen->root;
        manager.type = atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = m_selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_connection, false, m_screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&manager));
        xcb_flush(m_connection);
    }

    // The window a client asked to dock, once it has (embedding it as a tray does).
    std::optional<xcb_window_t> dockRequest()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            std::optional<xcb_window_t> docked;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                constexpr uint32_t requestDock = 0;
                if (message->type == m_opcode && message->data.data32[1] == requestDock)
                    docked = message->data.data32[2];
            }
            free(event);
            if (docked) {
                embed(*docked);
                return docked;
            }
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return value;
    }

    void embed(xcb_window_t icon)
    {
        xcb_reparent_window(m_connection, icon, m_window, 0, 0);
        xcb_client_message_event_t notify{};
        notify.response_type = XCB_CLIENT_MESSAGE;
        notify.format = 32;
        notify.window = icon;
        notify.type = m_xembed;
        notify.data.data32[0] = XCB_CURRENT_TIME;
        notify.data.data32[1] = 0; // XEMBED_EMBEDDED_NOTIFY
        notify.data.data32[3] = m_window;
        xcb_send_event(m_connection, false, icon, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    xcb_atom_t m_xembed = XCB_ATOM_NONE;
};

QWindow *iconWindow()
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (window->objectName() == QLatin1String("QSystemTrayIconSysWindow"))
            return window;
    }
    return nullptr;
}

template <typename T>
T *shownWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *found = qobject_cast<T *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

QImage picture()
{
    QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    return image;
}

} // namespace

class TestTrayX11 : public QObject
{
    Q_OBJECT

    // Shows the icon in a tray that runs, and waits until the tray has embedded its window.
    static QWindow *shownDocked(TrayIcon &tray, FakeTray &fakeTray)
    {
        tray.setIcon(QIcon(QPixmap::fromImage(picture())));
        tray.show();
        if (!QTest::qWaitFor([&] { return fakeTray.dockRequest().has_value(); }))
            return nullptr;
        QWindow *icon = iconWindow();
        return icon && QTest::qWaitForWindowExposed(icon) ? icon : nullptr;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    // A tray that starts after the icon was shown gets it then; one that is gone takes it along.
    void docksInATrayThatStartsLater()
    {
        QVERIFY(!TrayIcon::isSystemTrayAvailable());
        TrayIcon tray(&m_engine);
        tray.setIcon(QIcon(QPixmap::fromImage(picture())));
        tray.show();
        QVERIFY(!iconWindow());

        FakeTray fakeTray;
        fakeTray.start();
        std::optional<xcb_window_t> docked;
        QVERIFY(QTest::qWaitFor([&] { return (docked = fakeTray.dockRequest()).has_value(); }));
        QVERIFY(TrayIcon::isSystemTrayAvailable());
        QWindow *window = iconWindow();
        QVERIFY(window);
        QCOMPARE(xcb_window_t(window->winId()), *docked);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        tray.hide();
        QVERIFY(!iconWindow());
    }

    // What the pointer does on the icon: activate it, open the menu, show the tooltip.
    void pointerOnTheIcon()
    {
        FakeTray fakeTray;
        fakeTray.start();
        TrayIcon tray(&m_engine);
        int opened = 0;
        int quit = 0;
        tray.addMenuEntry(QStringLiteral("Apri Murvo"), [&] { ++opened; });
        tray.addMenuEntry(QStringLiteral("Esci"), [&] { ++quit; });
        tray.setToolTip(QStringLiteral("Murvo \u2014 3 messaggi non letti"));
        QWindow *icon = shownDocked(tray, fakeTray);
        QVERIFY(icon);

        QSignalSpy activated(&tray, &TrayIcon::activated);
        QTest::mouseClick(icon, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(activated.size(), 1);

        // The right button: the menu, with the entries in order; picking one runs it and closes it.
        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(10, 10));
        QQuickWindow *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = shownWindow<QQuickWindow>()) != nullptr; }));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QList<QQuickItem *> entries = findItems(menu->contentItem(), QStringLiteral("trayMenuEntry"));
        std::sort(entries.begin(), entries.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->property("text").toString(), QStringLiteral("Apri Murvo"));
        QCOMPARE(entries.at(1)->property("text").toString(), QStringLiteral("Esci"));
        QTest::mouseClick(menu, Qt::LeftButton, {}, entries.at(1)->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_COMPARE(quit, 1);
        QTRY_VERIFY(!shownWindow<QQuickWindow>());
        QCOMPARE(opened, 0);

        // Opened again, a click outside it closes it with no choice made.
        QTest::mouseClick(icon, Qt::RightButton, {}, QPoint(10, 10));
        QVERIFY(QTest::qWaitFor([&] { return (menu = shownWindow<QQuickWindow>()) != nullptr; }));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-50, -50));
        QTRY_VERIFY(!shownWindow<QQuickWindow>());
        QCOMPARE(opened + quit, 1);

        // Resting on the icon: the tooltip, its text plain; it goes when the pointer leaves.
        QTest::mouseMove(icon, QPoint(8, 8));
        QQuickWindow *tip = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tip = shownWindow<QQuickWindow>()) != nullptr; }));
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Murvo \u2014 3 messaggi non letti"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(icon, &leave);
        QVERIFY(!tip->isVisible());
    }

    // Closing the app's window still ends the program: neither the icon's window nor its
    // tooltip keeps it going.
    void closingTheWindowStillEnds()
    {
        FakeTray fakeTray;
        fakeTray.start();
        QWindow window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TrayIcon tray(&m_engine);
        tray.setToolTip(QStringLiteral("Murvo"));
        QWindow *icon = shownDocked(tray, fakeTray);
        QVERIFY(icon);
        QTest::mouseMove(icon, QPoint(5, 6)); // not where the last case left the pointer
        QVERIFY(QTest::qWaitFor([&] { return shownWindow<QQuickWindow>() != nullptr; }));

        // Qt ends the program for its last window only from within exec().
        QTimer::singleShot(0, &window, &QWindow::close);
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); }); // never waits for ever
        QCOMPARE(QCoreApplication::exec(), 0);
    }

private:
    QQmlEngine m_engine;
};

MURVO_X11_TEST_MAIN(TestTrayX11)

#include "test_tray_x11.moc"
