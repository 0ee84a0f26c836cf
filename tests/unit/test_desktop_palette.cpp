// The desktop palette's avatar rule (hue from the lower-cased name, HSV to RGB with exact
// halves) and the letter avatar drawn with it.

#include <QColor>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "desktop/desk.h"
#include "qml_scene.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

class TestDesktopPalette : public QObject
{
    Q_OBJECT

private slots:
    void avatarColor_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("hue");
        QTest::addColumn<QRgb>("colour");

        QTest::newRow("empty") << QString() << 0 << QRgb(0xFF803939);
        QTest::newRow("abc") << QStringLiteral("abc") << 234 << QRgb(0xFF394080);
        QTest::newRow("Abc, same as abc") << QStringLiteral("Abc") << 234 << QRgb(0xFF394080);
        QTest::newRow("ABC") << QStringLiteral("ABC") << 234 << QRgb(0xFF394080);
        QTest::newRow("a") << QStringLiteral("a") << 97 << QRgb(0xFF548039);
        // One name per sector of the hue circle, worked by hand from the rule: they pin the
        // channel each sector puts X and C in.
        //   "0" = 48  → (C, X, 0): X share 48 → 255·(528+540)/2400 = 113.475 → 113
        QTest::newRow("sector 0-59") << QStringLiteral("0") << 48 << QRgb(0xFF807139);
        //   "x" = 120 → (0, C, X): X share 0
        QTest::newRow("sector 120-179") << QStringLiteral("x") << 120 << QRgb(0xFF398039);
        //   "@" = 64 → (X, C, 0): X share 56 → 255·(616+540)/2400 = 122.825 → 123
        QTest::newRow("sector 60-119") << QStringLiteral("@") << 64 << QRgb(0xFF7B8039);
        //   "ab" = (97·31 + 98) mod 360 = 225 → (0, X, C): X share 15 → 255·(165+540)/2400 = 74.9 → 75
        QTest::newRow("sector 180-239") << QStringLiteral("ab") << 225 << QRgb(0xFF394B80);
        //   "ba" = (98·31 + 97) mod 360 = 255 → (X, 0, C): X share 15 → 75
        QTest::newRow("sector 240-299") << QStringLiteral("ba") << 255 << QRgb(0xFF4B3980);
        //   "zz" = (122·31 + 122) mod 360 = 304 → (C, 0, X): X share 56 → 123
        QTest::newRow("sector 300-359") << QStringLiteral("zz") << 304 << QRgb(0xFF80397B);
        // Lower-cased before hashing: "É" reads as "é" (233) → (0, X, C): X share 7 → 65.6 → 66
        QTest::newRow("É as é") << QStringLiteral("\u00C9") << 233 << QRgb(0xFF394280);
        // Code units, not code points: 😀 counts as its two surrogates D83D DE00 → 259
        // → (X, 0, C): X share 19 → 79.6 → 80
        QTest::newRow("surrogates") << QStringLiteral("\U0001F600") << 259 << QRgb(0xFF503980);
    }

    void avatarColor()
    {
        QFETCH(QString, name);
        QFETCH(int, hue);
        QFETCH(QRgb, colour);
        QCOMPARE(Desk::avatarHue(name), hue);
        QCOMPARE(QString::number(Desk::avatarColor(name).rgba(), 16), QString::number(colour, 16));
    }

    // Every hue lands on a colour with one channel at the floor (57) and one at the top (128).
    void everyHueHasFloorAndTop()
    {
        for (int first = 0; first < 360; ++first) {
            const QString name(QChar(char16_t(first + 0x4E00)));
            const QColor colour = Desk::avatarColor(name);
            const int low = std::min({colour.red(), colour.green(), colour.blue()});
            const int high = std::max({colour.red(), colour.green(), colour.blue()});
            QCOMPARE(low, 57);
            QCOMPARE(high, 128);
        }
    }

    void avatarLetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::newRow("empty") << QString() << QStringLiteral("?");
        QTest::newRow("lower") << QStringLiteral("mario") << QStringLiteral("M");
        QTest::newRow("upper") << QStringLiteral("Mario") << QStringLiteral("M");
        QTest::newRow("digit") << QStringLiteral("7nani") << QStringLiteral("7");
        QTest::newRow("underscore") << QStringLiteral("_anna") << QStringLiteral("_");
        QTest::newRow("at sign kept") << QStringLiteral("@mario") << QStringLiteral("@");
        QTest::newRow("accented") << QStringLiteral("\u00E8lla") << QStringLiteral("\u00C8");
        QTest::newRow("space") << QStringLiteral(" x") << QStringLiteral(" ");
    }

    void avatarLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(Desk::avatarLetter(name), letter);
    }

    // The drawn avatar: size, colour and letter from its two fields, following a change of name.
    void avatarView()
    {
        QmlScene scene("DeskAvatar { name: \"mario\"; size: 36 }", {100, 100});
        QVERIFY(scene.ready());
        QQuickItem *avatar = scene.root();
        QCOMPARE(avatar->width(), 36.0);
        QCOMPARE(avatar->property("radius").toReal(), 18.0);
        QCOMPARE(avatar->property("color").value<QColor>(), Desk::avatarColor(QStringLiteral("mario")));
        QQuickItem *letter = scene.find(QStringLiteral("avatarLetter"));
        QVERIFY(letter);
        QCOMPARE(letter->property("text").toString(), QStringLiteral("M"));
        QCOMPARE(letter->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(letter->property("font").value<QFont>().weight(), QFont::Bold);
        QCOMPARE(letter->property("font").value<QFont>().pixelSize(), 16); // 0.45 × 36 = 16.2

        avatar->setProperty("name", QString());
        QCOMPARE(letter->property("text").toString(), QStringLiteral("?"));
        QCOMPARE(avatar->property("color").value<QColor>(), QColor::fromRgba(0xFF803939));
    }
};

QTEST_MAIN(TestDesktopPalette)
#include "test_desktop_palette.moc"
