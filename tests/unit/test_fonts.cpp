// The app draws with the fonts it carries, on a machine that has none of them: every bundled
// family is registered, and each character of a table lands on the font it is meant for (the
// text face, the colour emoji, our own symbols, the icon ligatures) in the type-scale roles and
// in real views, with the font those items hand to the text renderer. fontconfig is pointed at
// a configuration that hides any system copy of the bundled families before the application
// object starts, so a system font can never stand in for a missing bundled one.

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

#include "app/app_fonts.h"
#include "qml_scene.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

const QStringList bundledFamilies = {QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji"),
                                     QStringLiteral("Murvo Symbols"), QStringLiteral("Material Icons")};

// The system's own configuration, minus every font of a bundled family.
QByteArray configHidingBundledFamilies()
{
    QByteArray patterns;
    for (const QString &family : bundledFamilies)
        patterns += "      <pattern><patelt name=\"family\"><string>" + family.toUtf8()
                    + "</string></patelt></pattern>\n";
    return "<?xml version=\"1.0\"?>\n"
           "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
           "  <selectfont>\n    <rejectfont>\n"
           + patterns + "    </rejectfont>\n  </selectfont>\n</fontconfig>\n";
}

// What the text renderer draws for this text in this font: the family of each glyph run and
// the glyphs themselves, in order.
struct Drawn
{
    QStringList families;
    QList<quint32> glyphs;
};

Drawn draw(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Drawn drawn;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        drawn.families << run.rawFont().familyName();
        drawn.glyphs << run.glyphIndexes();
    }
    return drawn;
}

// The item itself when it draws text, else the first item under it that does (an Icon wraps
// its Text).
QQuickItem *textItemIn(QQuickItem *item)
{
    if (!item || item->metaObject()->indexOfProperty("font") >= 0)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = textItemIn(child))
            return found;
    }
    return nullptr;
}

// Whether any pixel inside the item is strongly coloured. Every text colour of the app is a
// grey or a muted tint of the scheme, so only a colour glyph puts red next to yellow.
bool drawsInColour(QQuickWindow &window, QQuickItem *item)
{
    const QImage shot = window.grabWindow();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = area.toAlignedRect().intersected(shot.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 120)
                return true;
        }
    }
    return false;
}

} // namespace

class TestFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Without this the test would pass on any machine that happens to have the fonts.
        const QStringList systemFamilies = QFontDatabase::families();
        for (const QString &family : bundledFamilies)
            QVERIFY2(!systemFamilies.contains(family), qPrintable(family + QStringLiteral(" is not hidden")));
        m_problems = installAppFonts();
    }

    void everyBundledFamilyIsRegistered()
    {
        QVERIFY2(m_problems.isEmpty(), qPrintable(m_problems.join(QStringLiteral("; "))));
        const QStringList families = QFontDatabase::families();
        for (const QString &family : bundledFamilies)
            QVERIFY2(families.contains(family), qPrintable(family + QStringLiteral(" is not registered")));
        // The weights the type scale asks for are the face's own, not synthesised.
        const QStringList robotoStyles = QFontDatabase::styles(QStringLiteral("Roboto"));
        for (const char *style : {"Regular", "Medium", "Bold"})
            QVERIFY2(robotoStyles.contains(QLatin1String(style)), style);
    }

    // A font that is not where it should be, or that is some other family, is reported by
    // name rather than skipped.
    void aMissingFontIsReported_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("absent") << QStringLiteral(":/fonts/Absent-Regular.ttf") << QStringLiteral("Absent")
                                << QStringLiteral(":/fonts/Absent-Regular.ttf");
        QTest::newRow("not a font") << QStringLiteral(":/Murvo/assets/logo.png") << QStringLiteral("Logo")
                                    << QStringLiteral(":/Murvo/assets/logo.png");
        QTest::newRow("another family") << QStringLiteral(":/fonts/MurvoSymbols.ttf") << QStringLiteral("Roboto")
                                        << QStringLiteral("Murvo Symbols");
    }
    void aMissingFontIsReported()
    {
        QFETCH(QString, resource);
        QFETCH(QString, family);
        QFETCH(QString, mentioned);
        const QStringList problems = registerFonts({{resource, family}});
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.constFirst().contains(mentioned), qPrintable(problems.constFirst()));
    }

    // qml: a snippet; item: the objectName of the item whose font and text are checked (its
    // first text-drawing item); family: the font every glyph must come from. Each text is one
    // character (or one ligature), so it must be exactly one real glyph.
    void glyphComesFromItsFamily_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("colour");

        const auto role = [](const char *role, const char *text) {
            return QByteArray("Text { objectName: \"probe\"; color: \"#c4c6d0\"; font: Typography.") + role
                   + "; text: \"" + text + "\" }";
        };
        const auto message = [](const char *label, const char *body) {
            return QByteArray("MessageRow { look: MessageRow.Pane; width: 600; index: 0; messageId: 1; createdAt: \"12:00\"; "
                              "authorName: \"giulia\"; own: false; continuation: false; mention: false; authorLabel: \"")
                   + label + "\"; body: \"" + body + "\" }";
        };
        const QString roboto = QStringLiteral("Roboto"), emoji = QStringLiteral("Noto Color Emoji"),
                      symbols = QStringLiteral("Murvo Symbols");

        QTest::newRow("bodyMedium letter") << role("bodyMedium", "A") << "probe" << roboto << false;
        QTest::newRow("bodyMedium emoji") << role("bodyMedium", "\xF0\x9F\x98\x80") << "probe" << emoji << true;
        QTest::newRow("bodyMedium full-width plus") << role("bodyMedium", "\xEF\xBC\x8B") << "probe" << symbols << false;
        QTest::newRow("titleMedium letter") << role("titleMedium", "g") << "probe" << roboto << false;
        QTest::newRow("labelLarge emoji") << role("labelLarge", "\xF0\x9F\x8D\x95") << "probe" << emoji << true;
        QTest::newRow("headlineSmall full-width plus") << role("headlineSmall", "\xEF\xBC\x8B") << "probe" << symbols << false;
        QTest::newRow("untyped text emoji") << QByteArray("Text { objectName: \"probe\"; text: \"\xF0\x9F\x98\x80\" }")
                                            << "probe" << emoji << true;
        QTest::newRow("composer plus") << QByteArray("ChatPane { title: \"giulia\"; me: \"\" }") << "composerPlus"
                                       << symbols << false;
        QTest::newRow("message body letter") << message("@giulia", "a") << "messageBody" << roboto << false;
        QTest::newRow("message body emoji") << message("@giulia", "\xF0\x9F\x98\x80") << "messageBody" << emoji << true;
        QTest::newRow("message body full-width plus") << message("@giulia", "\xEF\xBC\x8B") << "messageBody" << symbols
                                                      << false;
        QTest::newRow("message author emoji") << message("\xF0\x9F\x8D\x95", "x") << "authorLabel" << emoji << true;
        QTest::newRow("icon ligature") << QByteArray("Icon { objectName: \"icon\"; name: \"send\" }") << "icon"
                                       << QStringLiteral("Material Icons") << false;
    }
    void glyphComesFromItsFamily()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, item);
        QFETCH(QString, family);
        QFETCH(bool, colour);

        QmlScene scene(qml);
        QVERIFY(scene.ready());
        QQuickItem *text = textItemIn(scene.find(item));
        QVERIFY2(text, qPrintable(item));
        const QFont font = text->property("font").value<QFont>();
        const QString shown = text->property("text").toString();
        QVERIFY(!shown.isEmpty());

        const Drawn drawn = draw(shown, font);
        QCOMPARE(drawn.families, QStringList{family});
        QCOMPARE(drawn.glyphs.size(), 1);
        QVERIFY2(drawn.glyphs.constFirst() != 0, "the missing-glyph box");
        if (colour)
            QVERIFY2(drawsInColour(scene.window(), text), "the emoji is drawn without its colours");
    }

private:
    QStringList m_problems;
};

int main(int argc, char *argv[])
{
    // fontconfig reads its configuration once, when the application object first asks for fonts.
    QTemporaryDir config;
    const QString configFile = config.filePath(QStringLiteral("fonts.conf"));
    {
        QFile file(configFile);
        if (!config.isValid() || !file.open(QIODevice::WriteOnly) || file.write(configHidingBundledFamilies()) < 0) {
            std::fprintf(stderr, "test_fonts: cannot write %s\n", qPrintable(configFile));
            return 1;
        }
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(configFile));
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFonts test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_fonts.moc"
