#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "app/app_engine.h"
#include "app/app_fonts.h"
#include "quick_items.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// One QML snippet shown in its own window, as a screen would show the component.
class Scene
{
public:
    explicit Scene(const QByteArray &body, QSize size = {400, 300})
    {
        configureEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Murvo\n" + body,
                          QUrl(QStringLiteral("qrc:/test/Snippet.qml")));
        m_root.reset(component.create());
        if (!m_root) {
            m_errors = component.errorString();
            return;
        }
        m_window.resize(size);
        m_window.setColor(QColor(0x11, 0x13, 0x18));
        if (auto *item = qobject_cast<QQuickItem *>(m_root.get()))
            item->setParentItem(m_window.contentItem());
        m_window.show();
        m_window.requestActivate();
    }

    bool ready()
    {
        if (!m_root) {
            qWarning("%s", qPrintable(m_errors));
            return false;
        }
        return QTest::qWaitForWindowActive(&m_window);
    }

    QQuickItem *root() const { return qobject_cast<QQuickItem *>(m_root.get()); }
    QQuickWindow &window() { return m_window; }

    // Searches the visual tree too: items made by a Repeater are not QObject children of it.
    QQuickItem *find(const QString &objectName) const { return findItem(root(), objectName); }

    // Types text into the focused item the way a keyboard with that layout would.
    void type(const QString &text)
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QCoreApplication::sendEvent(&m_window, &press);
            QCoreApplication::sendEvent(&m_window, &release);
        }
    }

    void click(QQuickItem *item) { QVERIFY(clickItem(item)); }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_root;
    QString m_errors;
};

} // namespace

class TestUiComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void hiddenFieldMasksEveryCharacter_data();
    void hiddenFieldMasksEveryCharacter();
    void pressBesideTheTextPlacesTheCaret_data();
    void pressBesideTheTextPlacesTheCaret();
    void labelFloatsOntoTheBorder_data();
    void labelFloatsOntoTheBorder();
    void disabledButtonsIgnoreClicks_data();
    void disabledButtonsIgnoreClicks();
    void buttonsClickOnReleaseOverThem_data();
    void buttonsClickOnReleaseOverThem();
    void clickFocusFollowsThePolicy_data();
    void clickFocusFollowsThePolicy();
    void navigationReportsOnlyOtherDestinations_data();
    void navigationReportsOnlyOtherDestinations();
    void progressAnimatesOnlyWhileRunningAndVisible_data();
    void progressAnimatesOnlyWhileRunningAndVisible();
    void snackbarShowsThenHides();
    void iconNamesDrawOneGlyph_data();
    void iconNamesDrawOneGlyph();
    void appBarBackButton();
    void toolTipOpensWhereThereIsRoom_data();
    void toolTipOpensWhereThereIsRoom();
    void bottomSheetClosesWithoutAnswer_data();
    void bottomSheetClosesWithoutAnswer();
    void dropDownShowsTheChosenItem();

    void gallery();
};

void TestUiComponents::initTestCase()
{
    installAppFonts();
}

void TestUiComponents::hiddenFieldMasksEveryCharacter_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("typed");

    QTest::newRow("hidden, ascii") << true << QStringLiteral("segreto1");
    QTest::newRow("hidden, accents and space") << true << QStringLiteral("può è");
    QTest::newRow("shown") << false << QStringLiteral("mario@example.org");
}

void TestUiComponents::hiddenFieldMasksEveryCharacter()
{
    QFETCH(bool, hidden);
    QFETCH(QString, typed);

    Scene scene("FloatingTextField { width: 300; label: \"Password\"; hidden: "
                + QByteArray(hidden ? "true" : "false") + " }");
    QVERIFY(scene.ready());
    QQuickItem *field = scene.root();
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());

    scene.type(typed);

    QCOMPARE(field->property("text").toString(), typed);
    const QString expectedDisplay = hidden ? QString(typed.size(), QChar(0x2022)) : typed;
    QTRY_COMPARE(field->property("displayText").toString(), expectedDisplay);
}

void TestUiComponents::pressBesideTheTextPlacesTheCaret_data()
{
    QTest::addColumn<qreal>("x"); // in the field, whose side paddings are 16 wide
    QTest::addColumn<int>("caret");
    QTest::newRow("left padding") << 4.0 << 0;
    QTest::newRow("right padding") << 292.0 << 5;
}

// The field's side paddings are part of it: a press there gives it the keyboard, with the caret
// at the nearer end of the text, and no focus ring (the mouse brought the focus).
void TestUiComponents::pressBesideTheTextPlacesTheCaret()
{
    QFETCH(qreal, x);
    QFETCH(int, caret);
    Scene scene(R"qml(FloatingTextField { x: 20; y: 20; width: 300; label: "Email"; text: "mario" })qml");
    QVERIFY(scene.ready());
    QQuickItem *field = scene.root();
    QTest::mouseClick(&scene.window(), Qt::LeftButton, Qt::NoModifier,
                      field->mapToScene(QPointF(x, field->height() / 2)).toPoint());
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(keyTarget(field)->property("cursorPosition").toInt(), caret);
    QVERIFY(!field->property("keyboardFocus").toBool());
}

void TestUiComponents::labelFloatsOntoTheBorder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("floats");

    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("text set") << QStringLiteral("mario") << false << true;
    QTest::newRow("focused, empty") << QString() << true << true;
    QTest::newRow("hidden text set") << QStringLiteral("x") << false << true;
}

void TestUiComponents::labelFloatsOntoTheBorder()
{
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, floats);

    // A second field takes the focus away from the one under test when it must not have it.
    Scene scene(R"qml(
        Column {
            FloatingTextField { objectName: "field"; width: 300; label: "Email"; hidden: true }
            FloatingTextField { objectName: "other"; width: 300; label: "Altro" }
        })qml");
    QVERIFY(scene.ready());
    auto *field = scene.find("field");
    auto *label = field->findChild<QQuickItem *>(QStringLiteral("floatingLabel"));
    QVERIFY(label);

    const auto labelCentreY = [&] {
        return label->mapRectToItem(field, label->boundingRect()).center().y();
    };
    // At rest the label sits in the middle of the field.
    QVERIFY(qAbs(labelCentreY() - field->height() / 2) < 1);

    field->setProperty("text", text);
    (focused ? field : scene.find("other"))->forceActiveFocus();

    // Floating, it is centred on the top border line; the move is animated.
    const qreal expected = floats ? 0 : field->height() / 2;
    QTRY_VERIFY2(qAbs(labelCentreY() - expected) < 1,
                 qPrintable(QStringLiteral("label centre at %1").arg(labelCentreY())));
    // ... and it is scaled down to the small body size when floating.
    const qreal labelHeight = label->mapRectToItem(field, label->boundingRect()).height();
    QCOMPARE(labelHeight < label->height() * 0.9, floats);
}

void TestUiComponents::disabledButtonsIgnoreClicks_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("clicks");

    for (const QByteArray type : {"FilledButton", "OutlinedButton", "TextButton"}) {
        QTest::addRow("%s enabled", type.constData()) << type << true << 1;
        QTest::addRow("%s disabled", type.constData()) << type << false << 0;
    }
}

void TestUiComponents::disabledButtonsIgnoreClicks()
{
    QFETCH(QByteArray, type);
    QFETCH(bool, enabled);
    QFETCH(int, clicks);

    Scene scene(type + " { x: 20; y: 20; text: \"Accedi\"; enabled: "
                + QByteArray(enabled ? "true" : "false") + " }");
    QVERIFY(scene.ready());
    QQuickItem *button = scene.root();
    QCOMPARE(button->height(), 40.0);
    QVERIFY(button->width() > 40);

    QSignalSpy clicked(button, SIGNAL(clicked()));
    scene.click(button);
    QCOMPARE(clicked.count(), clicks);
}

void TestUiComponents::buttonsClickOnReleaseOverThem_data()
{
    QTest::addColumn<bool>("inScrollingList");
    QTest::addColumn<QList<QPoint>>("path"); // where the pointer moves after the press, from the press point
    QTest::addColumn<int>("clicks");

    QTest::newRow("released where pressed") << false << QList<QPoint>{} << 1;
    QTest::newRow("moved within") << false << QList<QPoint>{{10, 5}} << 1;
    QTest::newRow("dragged off") << false << QList<QPoint>{{0, 60}} << 0;
    QTest::newRow("dragged off and back") << false << QList<QPoint>{{0, 60}, {4, 2}} << 1;
    QTest::newRow("list scrolls instead") << true << QList<QPoint>{{0, 12}, {0, 24}, {0, 36}, {0, 48}} << 0;
}

// A press becomes a click only when it is let go over the button; a list that takes the drag
// to scroll cancels it.
void TestUiComponents::buttonsClickOnReleaseOverThem()
{
    QFETCH(bool, inScrollingList);
    QFETCH(QList<QPoint>, path);
    QFETCH(int, clicks);

    Scene scene(R"qml(
        Flickable {
            width: 400; height: 300
            contentHeight: 1000
            interactive: )qml" + QByteArray(inScrollingList ? "true" : "false") + R"qml(
            FilledButton { objectName: "button"; x: 20; y: 100; text: "Accedi" }
        })qml");
    QVERIFY(scene.ready());
    QQuickItem *button = scene.find("button");
    QSignalSpy clicked(button, SIGNAL(clicked()));
    const QPoint start = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mousePress(&scene.window(), Qt::LeftButton, Qt::NoModifier, start);
    QVERIFY(button->property("pressed").toBool());
    QPoint at = start;
    for (const QPoint &step : std::as_const(path)) {
        at = start + step;
        QTest::mouseMove(&scene.window(), at);
    }
    QTest::mouseRelease(&scene.window(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(clicked.count(), clicks);
    QVERIFY(!button->property("pressed").toBool());
}

void TestUiComponents::clickFocusFollowsThePolicy_data()
{
    QTest::addColumn<QByteArray>("policy");
    QTest::addColumn<bool>("focused");
    QTest::newRow("strong") << QByteArray("Qt.StrongFocus") << true;
    QTest::newRow("tab only") << QByteArray("Qt.TabFocus") << false;
}

// A click gives the button the keyboard only where its policy says so, and never the ring.
void TestUiComponents::clickFocusFollowsThePolicy()
{
    QFETCH(QByteArray, policy);
    QFETCH(bool, focused);
    Scene scene("FilledButton { x: 20; y: 20; text: \"Accedi\"; focusPolicy: " + policy + " }");
    QVERIFY(scene.ready());
    QQuickItem *button = scene.root();
    scene.click(button);
    QCOMPARE(button->hasActiveFocus(), focused);
    QVERIFY(!button->property("visualFocus").toBool());
}

void TestUiComponents::navigationReportsOnlyOtherDestinations_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("clickedIndex");
    QTest::addColumn<bool>("reported");

    for (const QByteArray type : {"NavRail", "NavBar"}) {
        QTest::addRow("%s, first", type.constData()) << type << 0 << true;
        QTest::addRow("%s, selected", type.constData()) << type << 1 << false;
        QTest::addRow("%s, last", type.constData()) << type << 2 << true;
    }
}

void TestUiComponents::navigationReportsOnlyOtherDestinations()
{
    QFETCH(QByteArray, type);
    QFETCH(int, clickedIndex);
    QFETCH(bool, reported);

    Scene scene(type + R"qml( {
        width: implicitWidth
        currentIndex: 1
        model: [
            { label: "Messaggi", icon: "chat_bubble_outline", selectedIcon: "chat_bubble" },
            { label: "Amici", icon: "people_outline", selectedIcon: "people" },
            { label: "Profilo", icon: "person_outline", selectedIcon: "person" }
        ]
    })qml");
    QVERIFY(scene.ready());
    auto *destination = scene.find(QStringLiteral("navDestination%1").arg(clickedIndex));
    QVERIFY(destination);

    QSignalSpy activated(scene.root(), SIGNAL(activated(int)));
    scene.click(destination);
    if (reported) {
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toInt(), clickedIndex);
    } else {
        QCOMPARE(activated.count(), 0);
    }
    // Selection belongs to the owner: the component does not move it by itself.
    QCOMPARE(scene.root()->property("currentIndex").toInt(), 1);
}

void TestUiComponents::progressAnimatesOnlyWhileRunningAndVisible_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("parentVisible");
    QTest::addColumn<bool>("animates");

    QTest::newRow("running and shown") << true << true << true << true;
    QTest::newRow("stopped") << false << true << true << false;
    QTest::newRow("invisible") << true << false << true << false;
    QTest::newRow("inside a hidden parent") << true << true << false << false;
}

void TestUiComponents::progressAnimatesOnlyWhileRunningAndVisible()
{
    QFETCH(bool, running);
    QFETCH(bool, visible);
    QFETCH(bool, parentVisible);
    QFETCH(bool, animates);

    // Beside the circle under test, one that always turns: both move on the same animation
    // clock, so once it has turned a good way the other would have as well, had it run.
    const auto boolean = [](bool value) { return QByteArray(value ? "true" : "false"); };
    Scene scene("Item { width: 200; height: 100\n Item { width: 100; height: 100; visible: " + boolean(parentVisible)
                + "\n ProgressCircle { objectName: \"circle\"; running: " + boolean(running)
                + "; visible: " + boolean(visible) + " } }\n ProgressCircle { objectName: \"reference\"; x: 100 } }");
    QVERIFY(scene.ready());
    auto *circle = scene.find("circle");
    auto *reference = scene.find("reference");
    auto *animation = circle->findChild<QObject *>(QStringLiteral("spinAnimation"));
    QVERIFY(animation && reference);

    QCOMPARE(animation->property("running").toBool(), animates);
    const qreal before = circle->property("phase").toReal();
    const qreal referenceBefore = reference->property("phase").toReal();
    QTRY_VERIFY(reference->property("phase").toReal() > referenceBefore + 0.1); // about 130 ms of turning
    QCOMPARE(circle->property("phase").toReal() != before, animates);

    // Hiding a running indicator must stop it, and showing it again restart it.
    if (animates) {
        circle->setVisible(false);
        QVERIFY(!animation->property("running").toBool());
        circle->setVisible(true);
        QVERIFY(animation->property("running").toBool());
    }
}

void TestUiComponents::snackbarShowsThenHides()
{
    Scene scene("Snackbar { x: 20; y: 200; timeout: 300 }");
    QVERIFY(scene.ready());
    QQuickItem *snackbar = scene.root();
    auto *text = scene.find("snackbarText");
    QVERIFY(text);
    QVERIFY(!snackbar->isVisible());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(QMetaObject::invokeMethod(snackbar, "show",
                                      Q_ARG(QVariant, QStringLiteral("Messaggio inviato"))));
    QCOMPARE(text->property("text").toString(), QStringLiteral("Messaggio inviato"));
    QTRY_VERIFY(snackbar->isVisible() && snackbar->opacity() == 1.0);
    QVERIFY(snackbar->height() >= 48);

    QTRY_VERIFY_WITH_TIMEOUT(!snackbar->isVisible(), 5000);
    QVERIFY2(clock.elapsed() >= 300, "hidden before its timeout");
}

void TestUiComponents::iconNamesDrawOneGlyph_data()
{
    QTest::addColumn<QString>("name");

    // The names the screens use: a name the font does not know is drawn as plain text.
    for (const char *name : {"arrow_back", "chat_bubble_outline", "chat_bubble", "people_outline",
                             "people", "dns", "person_outline", "person", "logout",
                             "warning_amber", "mail_outline", "exit_to_app", "tag", "add",
                             "arrow_drop_down", "arrow_drop_up"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestUiComponents::iconNamesDrawOneGlyph()
{
    QFETCH(QString, name);

    Scene scene("Icon { size: 24; name: \"" + name.toLatin1() + "\" }");
    QVERIFY(scene.ready());
    const auto glyphs = scene.root()->childItems();
    QCOMPARE(glyphs.size(), 1);
    QVERIFY2(glyphs.first()->implicitWidth() <= 25,
             qPrintable(QStringLiteral("drawn %1 px wide").arg(glyphs.first()->implicitWidth())));
}

void TestUiComponents::appBarBackButton()
{
    Scene scene(R"qml(AppBar { width: 400; title: "Accedi" })qml");
    QVERIFY(scene.ready());
    auto *back = scene.find("backButton");
    QVERIFY(back);
    QVERIFY(!back->isVisible());

    scene.root()->setProperty("backVisible", true);
    QVERIFY(back->isVisible());
    QSignalSpy backClicked(scene.root(), SIGNAL(backClicked()));
    scene.click(back);
    QCOMPARE(backClicked.count(), 1);
}

void TestUiComponents::bottomSheetClosesWithoutAnswer_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("tap on the scrim") << "tap" << true;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("long drag down") << "drag 200" << true;
    QTest::newRow("short drag down") << "drag 20" << false;
}

// A sheet leaves on a tap outside it, on Escape or on a long drag down, and nothing inside it
// is pressed on the way; a short drag springs back.
void TestUiComponents::bottomSheetClosesWithoutAnswer()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);

    Scene scene(R"qml(Item {
        width: 400; height: 500
        property int presses: 0
        BottomSheet {
            id: sheet
            objectName: "sheet"
            PlainText { text: "Contenuto"; width: parent.width; height: 120 }
            TextButton { text: "Fai"; onClicked: presses++ }
        }
    })qml", {400, 500});
    QVERIFY(scene.ready());
    QObject *sheet = scene.root()->findChild<QObject *>(QStringLiteral("sheet"));
    QVERIFY(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    QTRY_VERIFY(sheet->property("opened").toBool());
    QQuickItem *panel = findItem(scene.window().contentItem(), QStringLiteral("sheetPanel"));
    QVERIFY(panel);
    const qreal restingY = panel->y();
    QCOMPARE(restingY + panel->height(), 500.0);

    if (how == "tap") {
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, QPoint(200, 20));
    } else if (how == "escape") {
        QTest::keyClick(&scene.window(), Qt::Key_Escape);
    } else {
        const int distance = how.section(' ', 1).toInt();
        const QPoint start = panel->mapToScene(QPointF(200, 20)).toPoint();
        QTest::mousePress(&scene.window(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&scene.window(), start + QPoint(0, distance * step / 10), 16);
        QTest::mouseRelease(&scene.window(), Qt::LeftButton, {}, start + QPoint(0, distance), 16);
    }
    if (closes) {
        QTRY_VERIFY(!sheet->property("visible").toBool());
    } else {
        QTRY_COMPARE(panel->y(), restingY);
        QVERIFY(sheet->property("opened").toBool());
    }
    QCOMPARE(scene.root()->property("presses").toInt(), 0);
}

// Nothing is chosen at first and nothing shows; a choice from the menu shows and gives its
// value.
void TestUiComponents::dropDownShowsTheChosenItem()
{
    Scene scene(R"qml(DropDownMenu {
        width: 280
        textRole: "name"
        valueRole: "value"
        model: ListModel {
            ListElement { name: "Admin"; value: 2 }
            ListElement { name: "Cuochi"; value: 3 }
        }
    })qml", {400, 400});
    QVERIFY(scene.ready());
    QQuickItem *dropDown = scene.root();
    QSignalSpy activated(dropDown, SIGNAL(activated(int)));
    QCOMPARE(dropDown->property("currentIndex").toInt(), -1);
    QCOMPARE(scene.find("dropDownText")->property("text").toString(), QString());

    scene.click(dropDown);
    QQuickItem *item = nullptr;
    QTRY_VERIFY((item = findItem(scene.window().contentItem(), QStringLiteral("dropDownItem1"))) && item->isVisible());
    scene.click(item);
    QTRY_COMPARE(scene.find("dropDownText")->property("text").toString(), QStringLiteral("Cuochi"));
    QCOMPARE(dropDown->property("currentValue").toInt(), 3);
    QCOMPARE(activated.count(), 1);
    QTRY_VERIFY(!dropDown->property("popup").value<QObject *>()->property("visible").toBool());
}

// Every component in its usual states on one page. Saved as a PNG when MURVO_SCREENSHOT_DIR is
// set, to be looked at; it always has to load cleanly.
void TestUiComponents::toolTipOpensWhereThereIsRoom_data()
{
    QTest::addColumn<int>("buttonY");
    QTest::addColumn<bool>("below");
    QTest::newRow("top of the window: below") << 0 << true;
    QTest::newRow("middle: below") << 130 << true;
    QTest::newRow("bottom of the window: above") << 260 << false;
}

// The one tooltip of the app, on the phone screens and the desktop alike: below its control, or
// above it when the window ends too soon below (a composer's buttons); always whole inside the
// window, its label on a box of its own.
void TestUiComponents::toolTipOpensWhereThereIsRoom()
{
    QFETCH(int, buttonY);
    QFETCH(bool, below);
    Scene scene(QStringLiteral("Item { width: 400; height: 300; IconButton { objectName: \"button\"; x: 180; y: %1; "
                               "iconName: \"send\"; toolTip: \"Invia il messaggio\" } }")
                    .arg(buttonY).toUtf8());
    QVERIFY(scene.ready());
    QQuickItem *button = scene.find("button");
    QVERIFY(button);
    QObject *host = nullptr;
    for (QObject *child : button->children()) {
        if (QByteArray(child->metaObject()->className()).startsWith("PlainToolTip"))
            host = child;
    }
    QVERIFY(host);
    QVERIFY(!host->property("item").value<QObject *>()); // made only while wanted

    QTest::mouseMove(&scene.window(), button->mapToScene(QPointF(20, 20)).toPoint());
    QTRY_VERIFY(host->property("item").value<QObject *>());
    QObject *tip = host->property("item").value<QObject *>();
    QTRY_VERIFY(tip->property("opened").toBool());
    auto *box = tip->property("background").value<QQuickItem *>();
    auto *label = tip->property("contentItem").value<QQuickItem *>();
    QVERIFY(box && label);
    QCOMPARE(label->property("text").toString(), QStringLiteral("Invia il messaggio"));
    QVERIFY(box->width() > label->implicitWidth() && box->height() > label->implicitHeight());

    const QRectF shown(box->mapToScene(QPointF(0, 0)), box->size());
    const QRectF control(button->mapToScene(QPointF(0, 0)), button->size());
    QVERIFY2(QRectF(0, 0, 400, 300).contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                                  .arg(shown.width()).arg(shown.height())));
    if (below)
        QVERIFY(shown.top() >= control.bottom());
    else
        QVERIFY(shown.bottom() <= control.top());

    QTest::mouseMove(&scene.window(), QPoint(5, 150));
    QTRY_VERIFY(!host->property("item").value<QObject *>());
}

void TestUiComponents::gallery()
{
    Scene scene(R"qml(
        Rectangle {
            width: 900; height: 720
            color: Theme.surface
            readonly property var destinations: [
                { label: "Messaggi", icon: "chat_bubble_outline", selectedIcon: "chat_bubble" },
                { label: "Amici", icon: "people_outline", selectedIcon: "people" },
                { label: "Server", icon: "dns", selectedIcon: "dns" },
                { label: "Profilo", icon: "person_outline", selectedIcon: "person" }
            ]

            NavRail { id: rail; height: parent.height; model: parent.destinations; currentIndex: 0 }

            Column {
                x: rail.width + 16; y: 0
                width: 420
                spacing: 12

                AppBar {
                    width: parent.width; title: "Un titolo piuttosto lungo che va tagliato"
                    backVisible: true
                    IconButton { iconName: "logout" }
                }
                Text { text: "Display Small"; font: Typography.displaySmall; color: Theme.onSurface }
                Text { text: "Headline Small — Title Large"; font: Typography.headlineSmall; color: Theme.onSurface }
                Text { text: "Body Medium con emoji 😀👍 e accenti àèìòù"; font: Typography.bodyMedium; color: Theme.onSurface }
                Text { text: "Label Large (medio) / Body Medium (normale)"; font: Typography.labelLarge; color: Theme.onSurfaceVariant }
                Row {
                    spacing: 8
                    FilledButton { text: "Accedi" }
                    OutlinedButton { text: "Annulla" }
                    TextButton { text: "Crea un account" }
                }
                Row {
                    spacing: 8
                    FilledButton { text: "Disattivato"; enabled: false }
                    OutlinedButton { text: "Disattivato"; enabled: false }
                    TextButton { text: "Disattivato"; enabled: false }
                    FilledButton { objectName: "focusedButton"; text: "Focus" }
                }
                FloatingTextField { objectName: "emptyField"; width: parent.width; label: "Email" }
                FloatingTextField { width: parent.width; label: "Email"; text: "mario.rossi.con.un.indirizzo.molto.lungo@example.org, e ancora altro testo" }
                FloatingTextField { width: parent.width; label: "Password"; hidden: true; text: "segreto" }
                ErrorBox { text: "Email o password non corretti. Controlla i dati inseriti e riprova: il messaggio va a capo." }
            }

            Column {
                x: rail.width + 16 + 420 + 24; y: 16
                width: 340
                spacing: 16
                Row {
                    spacing: 16
                    ProgressCircle { objectName: "progress" }
                    ProgressCircle { running: false }
                    Icon { name: "warning_amber"; size: 48; color: Theme.error }
                    IconButton { iconName: "arrow_back" }
                    IconButton { iconName: "logout"; enabled: false }
                }
                Rectangle {
                    width: parent.width; height: 120; color: Theme.surfaceContainerLow
                    Snackbar {
                        objectName: "snackbar"
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                    }
                }
                NavBar { width: parent.width; model: destinations; currentIndex: 3 }
            }
        })qml",
                QSize(900, 720));
    QVERIFY(scene.ready());
    QVERIFY(QMetaObject::invokeMethod(scene.find("snackbar"), "show",
                                      Q_ARG(QVariant, QStringLiteral("Messaggio inviato a Mario"))));
    QMetaObject::invokeMethod(scene.find("focusedButton"), "forceActiveFocus",
                              Q_ARG(Qt::FocusReason, Qt::TabFocusReason));
    QVERIFY(scene.find("focusedButton")->property("visualFocus").toBool());

    const QByteArray dir = qgetenv("MURVO_SCREENSHOT_DIR");
    const auto save = [&](const QString &name) {
        if (dir.isEmpty())
            return;
        const QImage shot = scene.window().grabWindow();
        QVERIFY(!shot.isNull());
        const QString path = QDir(QString::fromLocal8Bit(dir)).filePath(name);
        QVERIFY2(shot.save(path), qPrintable(path));
        qInfo("gallery saved to %s", qPrintable(path));
    };

    // The snackbar has faded in and the spinner has moved away from its first frame.
    QTRY_COMPARE(scene.find("snackbar")->opacity(), 1.0);
    QTRY_VERIFY(scene.find("progress")->property("phase").toReal() > 0.1);
    save(QStringLiteral("ui_components.png"));

    // A focused empty field: label on the border, thick outline, caret.
    QQuickItem *field = scene.find("emptyField");
    field->forceActiveFocus();
    QQuickItem *label = findItem(field, QStringLiteral("floatingLabel"));
    QVERIFY(label);
    QTRY_COMPARE(label->scale(), label->property("floatingScale").toReal());
    QTRY_COMPARE(label->y(), -label->height() / 2);
    save(QStringLiteral("ui_components_field_focus.png"));
}

QTEST_MAIN(TestUiComponents)
#include "test_ui_components.moc"
