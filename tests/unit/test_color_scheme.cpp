/*
 * Checks the dark colour scheme computed from a seed, from the colour conversions up to the
 * properties of the theme object. The table from schemeRoles(), pairs of a role name and a pointer
 * to a Scheme member, ties the tests together: it resolves the names in the reference rows, is
 * itself checked for repeats, and drives the walk over the theme's properties. The tests share no
 * state, so they can run alone or in any order.
 */
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <QTest>

#include "hct.h"
#include "scheme.h"
#include "ui/theme/theme.h"

using namespace murvo::color;

namespace {

QString hexOf(std::uint32_t argb)
{
    // The mask drops the alpha byte and the padding keeps leading zeros: 0xFF00FF00 becomes
    // "#00ff00". Callers that care about alpha have to check it apart.
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Looks a role up by a linear walk of the table. An unknown name gives a null member pointer,
// which the caller must test before applying it to a Scheme.
std::uint32_t Scheme::*memberNamed(const QString &role)
{
    for (const auto &[name, member] : schemeRoles()) {
        if (QLatin1String(name.data(), qsizetype(name.size())) == role)
            return member;
    }
    return nullptr;
}

} // namespace

class TestColorScheme : public QObject
{
    Q_OBJECT

private slots:
    void rolesMatchReference_data();
    void rolesMatchReference();
    void roleTableNamesEachMemberOnce();

    void hctRoundTripsInGamutColours_data();
    void hctRoundTripsInGamutColours();
    void toneOfBlackAndWhite_data();
    void toneOfBlackAndWhite();

    void themeExposesEveryRole();
};

void TestColorScheme::rolesMatchReference_data()
{
    QTest::addColumn<uint>("seed");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("expected");

    struct Case
    {
        uint seed;
        const char *role;
        const char *expected;
    };
    // Known-good outputs for two seeds: a saturated blue and a muted purple.
    static constexpr Case cases[] = {
        {0xFF5B8CFF, "primary", "#b2c5ff"},
        {0xFF5B8CFF, "onPrimary", "#172e60"},
        {0xFF5B8CFF, "primaryContainer", "#304578"},
        {0xFF5B8CFF, "onPrimaryContainer", "#dae2ff"},
        {0xFF5B8CFF, "secondary", "#c0c6dd"},
        {0xFF5B8CFF, "secondaryContainer", "#404659"},
        {0xFF5B8CFF, "tertiary", "#e1bbdd"},
        {0xFF5B8CFF, "error", "#ffb4ab"},
        {0xFF5B8CFF, "surface", "#121318"},
        {0xFF5B8CFF, "onSurface", "#e2e2e9"},
        {0xFF5B8CFF, "onSurfaceVariant", "#c5c6d0"},
        {0xFF5B8CFF, "outline", "#8f909a"},
        {0xFF5B8CFF, "outlineVariant", "#45464f"},
        {0xFF5B8CFF, "inverseSurface", "#e2e2e9"},
        {0xFF5B8CFF, "inverseOnSurface", "#2f3036"},
        {0xFF5B8CFF, "surfaceContainerLow", "#1a1b21"},
        {0xFF5B8CFF, "surfaceContainer", "#1e1f25"},
        {0xFF5B8CFF, "surfaceContainerHigh", "#282a2f"},
        {0xFF5B8CFF, "surfaceContainerHighest", "#33343a"},
        {0xFF6750A4, "primary", "#cfbdfe"},
        {0xFF6750A4, "onPrimary", "#36275d"},
        {0xFF6750A4, "primaryContainer", "#4d3d75"},
        {0xFF6750A4, "secondaryContainer", "#4a4458"},
        {0xFF6750A4, "tertiary", "#efb8c8"},
        {0xFF6750A4, "surface", "#141218"},
        {0xFF6750A4, "onSurface", "#e6e0e9"},
        {0xFF6750A4, "outline", "#948f99"},
        {0xFF6750A4, "surfaceContainer", "#211f24"},
        {0xFF6750A4, "surfaceContainerHighest", "#36343a"},
    };
    for (const Case &c : cases) {
        // Seed and role together make the row's tag, such as "FF5B8CFF primary", so the same role
        // under two seeds stays distinguishable.
        QTest::addRow("%08X %s", c.seed, c.role)
            << c.seed << QString::fromLatin1(c.role) << QString::fromLatin1(c.expected);
    }
}

void TestColorScheme::rolesMatchReference()
{
    QFETCH(uint, seed);
    QFETCH(QString, role);
    QFETCH(QString, expected);

    const auto member = memberNamed(role);
    // Applying a null member pointer is undefined behaviour, so a misspelt role has to stop the
    // row here, with its name as the message.
    QVERIFY2(member, qPrintable(role));
    const std::uint32_t argb = darkTonalSpot(seed).*member;
    // hexOf() ignores alpha, so a transparent result would pass the text comparison unnoticed.
    QCOMPARE(argb >> 24, 0xFFu);
    QCOMPARE(hexOf(argb), expected);
}

void TestColorScheme::roleTableNamesEachMemberOnce()
{
    // Fill each member with its own index: a member listed twice or missing shows up as a
    // value read back under the wrong name.
    Scheme scheme{};
    const auto &roles = schemeRoles();
    // Numbers start at 1 so that no entry expects the zero left by the initialisation. All writes
    // come before any read: if entries 2 and 6 shared a member, it would end up holding 7, and
    // reading entry 2 would fail against 3.
    for (std::size_t i = 0; i < roles.size(); ++i)
        scheme.*roles[i].second = std::uint32_t(i + 1);

    QSet<QString> names;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        const QString name = QString::fromLatin1(roles[i].first.data(), roles[i].first.size());
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QCOMPARE(scheme.*roles[i].second, std::uint32_t(i + 1));
    }
    // Holds Scheme at 32 four-byte values; adding a field stops the build here until the number is
    // changed.
    static_assert(sizeof(Scheme) == 32 * sizeof(std::uint32_t));
}

void TestColorScheme::hctRoundTripsInGamutColours_data()
{
    QTest::addColumn<uint>("argb");
    QTest::newRow("seed blue") << 0xFF5B8CFFu;
    QTest::newRow("seed purple") << 0xFF6750A4u;
    QTest::newRow("red primary") << 0xFFFF0000u;
    QTest::newRow("green primary") << 0xFF00FF00u;
    QTest::newRow("blue primary") << 0xFF0000FFu;
    QTest::newRow("dark olive") << 0xFF3A4A12u;
    QTest::newRow("pale pink") << 0xFFFFD9E3u;
    QTest::newRow("mid grey") << 0xFF777777u;
}

// Splits a colour into hue, chroma and tone and solves those back into a colour. Each start value
// is a real RGB colour, so the solver has an exact target and even one step of difference in a
// channel fails.
void TestColorScheme::hctRoundTripsInGamutColours()
{
    QFETCH(uint, argb);
    const Hct hct = Hct::fromArgb(argb);
    const Hct solved = Hct::from(hct.hue(), hct.chroma(), hct.tone());
    QCOMPARE(hexOf(solved.argb()), hexOf(argb));
}

void TestColorScheme::toneOfBlackAndWhite_data()
{
    QTest::addColumn<uint>("argb");
    QTest::addColumn<double>("tone");
    QTest::newRow("black") << 0xFF000000u << 0.0;
    QTest::newRow("white") << 0xFFFFFFFFu << 100.0;
}

void TestColorScheme::toneOfBlackAndWhite()
{
    QFETCH(uint, argb);
    QFETCH(double, tone);
    const Hct hct = Hct::fromArgb(argb);
    // The tone is a floating-point result, hence a tolerance instead of equality.
    QVERIFY2(std::abs(hct.tone() - tone) < 1e-4, qPrintable(QString::number(hct.tone())));
    // And back: asking for that tone must give the same achromatic extreme.
    QCOMPARE(hexOf(Hct::from(hct.hue(), 0.0, tone).argb()), hexOf(argb));
}

void TestColorScheme::themeExposesEveryRole()
{
    // The properties come from a macro; this fails if moc ever stops expanding it.
    const Theme theme;
    const Scheme expected = darkTonalSpot(Theme::seed);
    for (const auto &[name, member] : schemeRoles()) {
        // indexOfProperty() and property() take zero-terminated text; the copy guarantees the
        // terminator.
        const QByteArray property(name.data(), qsizetype(name.size()));
        const int index = Theme::staticMetaObject.indexOfProperty(property.constData());
        QVERIFY2(index >= 0, property.constData());
        // A constant property needs no change signal for QML bindings.
        QVERIFY2(Theme::staticMetaObject.property(index).isConstant(), property.constData());
        const QColor color = theme.property(property.constData()).value<QColor>();
        // rgba() includes alpha, so this compares all four channels.
        QCOMPARE(color.rgba(), QRgb(expected.*member));
    }
}

QTEST_APPLESS_MAIN(TestColorScheme)
#include "test_color_scheme.moc"
