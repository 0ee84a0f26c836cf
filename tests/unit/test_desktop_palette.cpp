// The avatar rules, written once for every view (the letter; the hue from the lower-cased
// name, HSV to RGB with exact halves), and the two avatars drawn with them.

#include <QColor>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "domain/avatar.h"
#include "domain/thread_label.h"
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
        QCOMPARE(Avatar::hue(name), hue);
        QCOMPARE(QString::number(Avatar::color(name).rgba(), 16), QString::number(colour, 16));
    }

    // Every hue lands on a colour with one channel at the floor (57) and one at the top (128).
    void everyHueHasFloorAndTop()
    {
        for (int first = 0; first < 360; ++first) {
            const QString name(QChar(char16_t(first + 0x4E00)));
            const QColor colour = Avatar::color(name);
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

    // The same rule behind a thread's avatar, which names it without its "@".
    void avatarLetter()
    {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QCOMPARE(Avatar::letter(name), letter);
        if (!name.contains(u'@'))
            QCOMPARE(labelAvatarLetter(QLatin1Char('@') + name), letter);
    }

    // The drawn avatars: size, colour and letter from their fields, following a change of name.
    // The desktop's takes everything from the name; the phone's is given its letter and draws
    // it on the scheme's container colours.
    void avatarView_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<bool>("nameColoured");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("desktop") << QByteArray("DeskAvatar { name: \"mario\"; size: 36 }") << true << QStringLiteral("M")
                                 << int(QFont::Bold) << 16; // 0.45 × 36 = 16.2
        QTest::newRow("phone") << QByteArray("LetterAvatar { letter: \"B\"; size: 36 }") << false << QStringLiteral("B")
                               << int(QFont::Medium) << 14; // 0.4 × 36 = 14.4
    }

    void avatarView()
    {
        QFETCH(QByteArray, qml);
        QFETCH(bool, nameColoured);
        QFETCH(QString, letter);
        QFETCH(int, weight);
        QFETCH(int, pixelSize);
        QmlScene scene(qml, {100, 100});
        QVERIFY(scene.ready());
        QQuickItem *avatar = scene.root();
        QCOMPARE(avatar->width(), 36.0);
        QCOMPARE(avatar->property("radius").toReal(), 18.0);
        QQuickItem *shown = scene.find(QStringLiteral("avatarLetter"));
        QVERIFY(shown);
        QCOMPARE(shown->property("text").toString(), letter);
        const QFont font = shown->property("font").value<QFont>();
        QCOMPARE(font.weight(), QFont::Weight(weight));
        QCOMPARE(font.pixelSize(), pixelSize);
        const QColor background = avatar->property("color").value<QColor>();
        const QColor foreground = shown->property("color").value<QColor>();
        if (nameColoured) {
            QCOMPARE(background, Avatar::color(QStringLiteral("mario")));
            QCOMPARE(foreground, QColor(Qt::white));
            avatar->setProperty("name", QString());
            QCOMPARE(shown->property("text").toString(), QStringLiteral("?"));
            QCOMPARE(avatar->property("color").value<QColor>(), QColor::fromRgba(0xFF803939));
        } else {
            // Not the name's colour, and a letter that stands out from its circle.
            QVERIFY(background != Avatar::color(QString()));
            QVERIFY(foreground != background && foreground != QColor(Qt::white));
        }
    }
};

QTEST_MAIN(TestDesktopPalette)
#include "test_desktop_palette.moc"
