/*
 * Drives a ScreenStack inside a real QML window and checks what a user would notice: which screen
 * shows, who gets the keys, how large the screens are and what becomes of them once closed. Each
 * test builds its own StackWindow, so no state passes between tests, and verifies ready() before
 * it touches the stack. The stack is reached by name through Qt's meta-object system, so its C++
 * type isn't needed here. Results are read back from properties of the screens themselves and from
 * names(), which puts order and visibility into one list.
 */
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "app/app_engine.h"
#include "quick_items.h"

// Pulls the statically linked QML module into the test binary; "import Murvo" in stackWindow
// depends on it.
Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// A window with a stack and the screens a test pushes on it. Each screen counts how often it
// came to the top and shows where it stands; "field" takes the keyboard inside it.
const char stackWindow[] = R"QML(
import QtQuick
import Murvo

Window {
    width: 300
    height: 200
    visible: true

    property alias stack: stack

    ScreenStack {
        id: stack
        objectName: "navigationStack"
        anchors.fill: parent
        focus: true
        initialItem: page
    }

    Component {
        id: page
        FocusScope {
            id: screen
            property string name: "first"
            property int activations: 0
            readonly property int place: screen.ScreenStack.index
            readonly property bool inStack: screen.ScreenStack.view === stack
            ScreenStack.onActivated: activations++
            TextInput { objectName: "field"; focus: true; width: 100; height: 20 }
            // The screen's own back arrow closes it from inside its handler.
            function closeItself() { screen.ScreenStack.view.pop() }
        }
    }

    property Component page: page
    property Component notAnItem: Component { QtObject {} }

    Rectangle { id: lent; objectName: "lent"; color: "red" }
    property Item lent: lent
}
)QML";

// Owns the engine and the window made from stackWindow. The accessors dereference the window
// unchecked, so a test must see ready() succeed first.
class StackWindow
{
public:
    StackWindow()
    {
        configureEngine(m_engine);
        QQmlComponent component(&m_engine);
        // The URL names no real file: it is the base for relative URLs in the text and the place
        // that error messages cite.
        component.setData(stackWindow, QUrl(QStringLiteral("qrc:/test/StackWindow.qml")));
        // create() leaves the root object to its caller, hence the unique_ptr. It stays null when
        // the QML doesn't compile; the warning then says why, and ready() returns false.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!m_window)
            qWarning("%s", qPrintable(component.errorString()));
    }

    // Waits for activation, not just exposure, because items get active focus only in an active
    // window.
    bool ready() { return m_window && QTest::qWaitForWindowActive(m_window.get()); }
    QQuickItem *stack() const { return m_window->property("stack").value<QQuickItem *>(); }
    QObject *page() const { return m_window->property("page").value<QObject *>(); }
    QQuickItem *lent() const { return m_window->property("lent").value<QQuickItem *>(); }
    QQuickItem *current() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickWindow *window() const { return m_window.get(); }

    // Returns the screen the stack reports. The argument types must match the invokable's
    // signature: otherwise invokeMethod() fails and the result stays nullptr, just as for a
    // refused screen.
    QQuickItem *push(const QVariant &screen, const QString &name)
    {
        QQuickItem *pushed = nullptr;
        const QVariantMap properties{{QStringLiteral("name"), name}};
        QMetaObject::invokeMethod(stack(), "push", Q_RETURN_ARG(QQuickItem *, pushed), Q_ARG(QVariant, screen),
                                  Q_ARG(QVariantMap, properties));
        return pushed;
    }

    // Index 0 is the bottom screen, depth() - 1 the top one.
    QQuickItem *at(int index) const
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(stack(), "get", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }

    // Names of the screens from the bottom, and which of them show.
    QStringList names() const
    {
        // A star marks a visible screen: with three pushed and the top one showing, the list is
        // "first", "second", "third*".
        QStringList names;
        for (int i = 0; i < depth(); ++i)
            names << at(i)->property("name").toString() + (at(i)->isVisible() ? "*" : "");
        return names;
    }

private:
    QQmlEngine m_engine;
    // Declared after the engine so that it is destroyed before it; QML objects must not outlive
    // their engine.
    std::unique_ptr<QQuickWindow> m_window;
};

// Every page has an item of this name, so the search starts at one screen, not at the window.
QQuickItem *fieldOf(QQuickItem *screen) { return findItem(screen, QStringLiteral("field")); }

} // namespace

class TestScreenStack : public QObject
{
    Q_OBJECT

private slots:
    void pushReplacePopAndClear();
    void screensLeavingAreDestroyedOrGivenBack();
    void aScreenCanCloseItself();
    void theTopScreenKeepsTheKeyboard();
    void screensFillTheStack();
    void aScreenThatCannotBeMadeChangesNothing_data();
    void aScreenThatCannotBeMadeChangesNothing();
};

void TestScreenStack::pushReplacePopAndClear()
{
    StackWindow stack;
    QVERIFY(stack.ready());
    QCOMPARE(stack.names(), QStringList({"first*"}));
    QQuickItem *first = stack.at(0);
    QCOMPARE(first->property("place").toInt(), 0);
    QVERIFY(first->property("inStack").toBool());
    // The initial item counts as an activation too, which is why the pop further down brings this
    // to 2.
    QCOMPARE(first->property("activations").toInt(), 1);

    // Created once the initial item is in place, so it counts just the two pushes below.
    QSignalSpy depthChanged(stack.stack(), SIGNAL(depthChanged()));
    QQuickItem *second = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("second"));
    QQuickItem *third = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("third"));
    QCOMPARE(stack.current(), third);
    QCOMPARE(stack.names(), QStringList({"first", "second", "third*"}));
    QCOMPARE(second->property("place").toInt(), 1);
    QCOMPARE(third->property("place").toInt(), 2);
    QCOMPARE(depthChanged.count(), 2);

    // Replacing the middle screen closes the one above it too.
    QQuickItem *replaced = nullptr;
    const QVariantMap other{{QStringLiteral("name"), QStringLiteral("other")}};
    QMetaObject::invokeMethod(stack.stack(), "replace", Q_RETURN_ARG(QQuickItem *, replaced),
                              Q_ARG(QQuickItem *, second), Q_ARG(QVariant, QVariant::fromValue(stack.page())),
                              Q_ARG(QVariantMap, other));
    // Three screens become two: "second" at index 1 and "third" above it go, and "other" takes
    // index 1.
    QCOMPARE(stack.names(), QStringList({"first", "other*"}));
    QCOMPARE(replaced->property("place").toInt(), 1);

    // Popping uncovers the screen below, which is told it is on top again.
    QMetaObject::invokeMethod(stack.stack(), "pop");
    QCOMPARE(stack.names(), QStringList({"first*"}));
    QCOMPARE(first->property("activations").toInt(), 2);
    // The last screen stays.
    QMetaObject::invokeMethod(stack.stack(), "pop");
    QCOMPARE(stack.names(), QStringList({"first*"}));

    // Down to a given screen, then empty.
    stack.push(QVariant::fromValue(stack.page()), QStringLiteral("a"));
    stack.push(QVariant::fromValue(stack.page()), QStringLiteral("b"));
    QMetaObject::invokeMethod(stack.stack(), "pop", Q_ARG(QQuickItem *, first));
    QCOMPARE(stack.names(), QStringList({"first*"}));
    // Unlike pop(), clear() removes the last screen as well.
    QMetaObject::invokeMethod(stack.stack(), "clear");
    QCOMPARE(stack.depth(), 0);
    QCOMPARE(stack.current(), nullptr);
}

void TestScreenStack::screensLeavingAreDestroyedOrGivenBack()
{
    StackWindow stack;
    QVERIFY(stack.ready());
    // QPointer turns null when the screen is deleted, which makes its destruction observable.
    QPointer<QQuickItem> made = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("made"));
    QQuickItem *lent = stack.lent();
    QQuickItem *lentParent = lent->parentItem();
    // An existing item is pushed as it is, so the same pointer comes back instead of a new object.
    QCOMPARE(stack.push(QVariant::fromValue(lent), QString()), lent);
    QCOMPARE(lent->parentItem(), stack.stack());
    // The rectangle sets no size in the QML, so this size can only come from the stack.
    QCOMPARE(lent->size(), stack.stack()->size());

    QMetaObject::invokeMethod(stack.stack(), "pop");
    QCOMPARE(lent->parentItem(), lentParent);
    QVERIFY(!lent->isVisible());
    QMetaObject::invokeMethod(stack.stack(), "pop");
    // A closed screen must not live on unseen (a conversation would keep polling).
    QTRY_VERIFY(made.isNull());
}

void TestScreenStack::aScreenCanCloseItself()
{
    StackWindow stack;
    QVERIFY(stack.ready());
    QPointer<QQuickItem> second = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("second"));
    // pop() runs here while the screen's own function is still executing. The screen must leave
    // the stack at once, but its deletion may come later, so that is waited for.
    QMetaObject::invokeMethod(second, "closeItself");
    QCOMPARE(stack.names(), QStringList({"first*"}));
    QTRY_VERIFY(second.isNull());
}

void TestScreenStack::theTopScreenKeepsTheKeyboard()
{
    StackWindow stack;
    QVERIFY(stack.ready());
    QQuickItem *first = stack.at(0);
    QTRY_VERIFY(fieldOf(first)->hasActiveFocus());

    QQuickItem *second = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("second"));
    // Checked without waiting: push() itself has to move the focus before it returns, or the next
    // key would go to the covered screen.
    QVERIFY(fieldOf(second)->hasActiveFocus());
    QVERIFY(!fieldOf(first)->hasActiveFocus());

    // Keys reach the top screen only.
    QTest::keyClick(stack.window(), 'a');
    QTest::keyClick(stack.window(), 'b');
    QCOMPARE(fieldOf(second)->property("text").toString(), QStringLiteral("ab"));
    QCOMPARE(fieldOf(first)->property("text").toString(), QString());

    QMetaObject::invokeMethod(stack.stack(), "pop");
    QVERIFY(fieldOf(first)->hasActiveFocus());
}

void TestScreenStack::screensFillTheStack()
{
    StackWindow stack;
    QVERIFY(stack.ready());
    QQuickItem *first = stack.at(0);
    QCOMPARE(first->size(), QSizeF(300, 200));
    stack.window()->resize(420, 260);
    // The window system may apply a resize later, so this one is waited for; the screen pushed
    // afterwards must have the new size immediately.
    QTRY_COMPARE(first->size(), QSizeF(420, 260));
    QQuickItem *second = stack.push(QVariant::fromValue(stack.page()), QStringLiteral("second"));
    QCOMPARE(second->size(), QSizeF(420, 260));
}

void TestScreenStack::aScreenThatCannotBeMadeChangesNothing_data()
{
    QTest::addColumn<QVariant>("screen");
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing file") << QVariant(QUrl(QStringLiteral("qrc:/test/NoSuchScreen.qml")))
                                  << QStringLiteral("ScreenStack: the screen cannot be made: .*");
    QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("ScreenStack: not a screen: ");
    // Named here, made by the window: a component that makes no item.
    QTest::newRow("not an item") << QVariant(QStringLiteral("notAnItem"))
                                 << QStringLiteral("ScreenStack: the screen is not an item.*");
}

void TestScreenStack::aScreenThatCannotBeMadeChangesNothing()
{
    QFETCH(QVariant, screen);
    QFETCH(QString, warning);
    StackWindow stack;
    QVERIFY(stack.ready());
    // Data rows are built before any window exists, so this row carries a name that is swapped
    // here for the window's component.
    if (screen == QVariant(QStringLiteral("notAnItem")))
        screen = stack.window()->property("notAnItem");
    // Must precede the push. The test fails if the warning never comes, so a nullptr from a call
    // that didn't reach the stack can't pass for a refusal.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QCOMPARE(stack.push(screen, QStringLiteral("broken")), nullptr);
    QCOMPARE(stack.names(), QStringList({"first*"}));
    // The refused push must not take the keyboard from the screen still showing.
    QVERIFY(fieldOf(stack.at(0))->hasActiveFocus());
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestScreenStack)
#include "test_screen_stack.moc"
