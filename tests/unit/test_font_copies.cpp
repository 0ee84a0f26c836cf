// The app draws with its own copies of the bundled families even where the machine has copies
// of its own (this one has Roboto and the icon font, the latter also as compressed web fonts):
// once the fonts are installed, fontconfig lists none of the system's copies, the text still
// comes out in the bundled families, and other system fonts stay where they were.

#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

#include <algorithm>

#include <fontconfig/fontconfig.h>

#include "app/app_fonts.h"

namespace {

const QStringList bundledFamilies = {QStringLiteral("Roboto"), QStringLiteral("Material Icons"),
                                     QStringLiteral("Noto Color Emoji"), QStringLiteral("Murvo Symbols")};

// The families of the system's fonts in a configuration, each once; with `withBundled` false,
// only those of fonts that are not of a bundled family under any of their names.
QStringList systemFamilies(FcConfig *config, bool withBundled = true)
{
    QStringList families;
    FcFontSet *set = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; set && i < set->nfont; ++i) {
        QStringList names;
        FcChar8 *family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            names << QString::fromUtf8(reinterpret_cast<const char *>(family));
        const bool bundled = std::any_of(names.cbegin(), names.cend(),
                                         [](const QString &name) { return bundledFamilies.contains(name); });
        if (bundled && !withBundled)
            continue;
        for (const QString &name : std::as_const(names)) {
            if (!families.contains(name))
                families << name;
        }
    }
    return families;
}

QString drawnFamily(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QString() : runs.constFirst().rawFont().familyName();
}

} // namespace

class TestFontCopies : public QObject
{
    Q_OBJECT

private slots:
    void systemCopiesStayOutOfSight()
    {
        // What the machine has, seen through a configuration of its own.
        FcConfig *plain = FcInitLoadConfigAndFonts();
        QVERIFY(plain);
        const QStringList before = systemFamilies(plain);
        const QStringList others = systemFamilies(plain, false);
        FcConfigDestroy(plain);
        if (!before.contains(QStringLiteral("Roboto")) && !before.contains(QStringLiteral("Material Icons")))
            QSKIP("this machine has no system copy of a bundled family");

        QVERIFY2(installAppFonts().isEmpty(), qPrintable(installAppFonts().join(u'\n')));

        const QStringList after = systemFamilies(FcConfigGetCurrent());
        for (const QString &family : bundledFamilies)
            QVERIFY2(!after.contains(family), qPrintable(family + QStringLiteral(" is still listed")));
        // Nothing else is hidden.
        for (const QString &family : others)
            QVERIFY2(after.contains(family), qPrintable(family + QStringLiteral(" went missing")));

        // The bundled copies draw.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Roboto")));
        QCOMPARE(drawnFamily(QStringLiteral("Ciao"), QFont(QStringLiteral("Roboto"))), QStringLiteral("Roboto"));
        QCOMPARE(drawnFamily(QStringLiteral("visibility"), QFont(QStringLiteral("Material Icons"))),
                 QStringLiteral("Material Icons"));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestFontCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_font_copies.moc"
