// What a screen reader is told: the accessible tree of each screen of the shell and of the
// shared controls, read in-process the way the platform bridge reads it.

#include <QQuickItem>
#include <QTest>

#include "accessible_tree.h"
#include "screen_harness.h"

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void walkerReadsTheLoginScreen();
};

// The walker itself, on a screen whose controls are known: the form's buttons are there with
// their labels as names, and the hidden error box is not.
void TestAccessibility::walkerReadsTheLoginScreen()
{
    ScreenHarness harness(QStringLiteral("LoginScreen"));
    QVERIFY(harness.findVisible(QStringLiteral("loginButton")));

    const QList<AccessibleNode> nodes = accessibleTree(harness.window());
    QVERIFY(!nodes.isEmpty());
    QCOMPARE(nodes.constFirst().role, QAccessible::Window);

    const QList<AccessibleNode> login = nodesFor(nodes, harness.find(QStringLiteral("loginButton")));
    QVERIFY2(login.size() == 1, qPrintable(dumpAccessibleTree(nodes)));
    QCOMPARE(login.constFirst().role, QAccessible::Button);
    QCOMPARE(login.constFirst().name, QStringLiteral("Accedi"));
    QVERIFY(login.constFirst().pressable());
    QCOMPARE(nodesNamed(nodes, QStringLiteral("Nuovo su Murvo? Crea un account")).size(), 1);
    QCOMPARE(nodesFor(nodes, harness.find(QStringLiteral("emailField"))).constFirst().role, QAccessible::EditableText);
    // The app bar's back arrow is there but hidden on the first screen: it is not read.
    QVERIFY(harness.find(QStringLiteral("backButton")));
    QVERIFY(nodesFor(nodes, harness.find(QStringLiteral("backButton"))).isEmpty());
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
