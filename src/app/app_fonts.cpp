#include "app/app_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

#include "app/system_font_copies.h"

namespace {

const QString textFamily = QStringLiteral("Roboto");
const QString emojiFamily = QStringLiteral("Noto Color Emoji");
const QString symbolsFamily = QStringLiteral("Murvo Symbols");

QString registerFont(const BundledFont &font)
{
    // The fonts are stored uncompressed, so the mapped resource is handed over without a copy.
    const QResource resource(font.resource);
    if (!resource.isValid())
        return font.resource + QStringLiteral(" is not in the resources");
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return font.resource + QStringLiteral(" is stored compressed");
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    if (id < 0)
        return font.resource + QStringLiteral(" is not a font");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.contains(font.family))
        return font.resource + QStringLiteral(" registers as ") + families.join(QStringLiteral(", "))
               + QStringLiteral(", not as ") + font.family;
    return {};
}

QStringList install()
{
    hideSystemCopiesOf({textFamily, QStringLiteral("Material Icons"), emojiFamily, symbolsFamily});
    const QString folder = QStringLiteral(":/fonts/");
    const QStringList problems = registerFonts({
        {folder + QStringLiteral("Roboto-Regular.ttf"), textFamily},
        {folder + QStringLiteral("Roboto-Medium.ttf"), textFamily},
        {folder + QStringLiteral("Roboto-Bold.ttf"), textFamily},
        {folder + QStringLiteral("MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons")},
        {folder + QStringLiteral("NotoColorEmoji.ttf"), emojiFamily},
        {folder + QStringLiteral("MurvoSymbols.ttf"), symbolsFamily},
    });

    // Qt 6.4's QML fonts carry one family (Qt.font({family: ...}) and font.family alike), so a
    // family list on the application font is lost on every text that names its own family.
    // Substitutes are different: Qt tries them, glyph by glyph, for any font of that family,
    // ahead of whatever fontconfig would offer. Without them an emoji comes out monochrome from
    // some system font and our symbols as the missing-glyph box.
    QFont::insertSubstitutions(textFamily, {emojiFamily, symbolsFamily});

    QFont font(textFamily);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    return problems;
}

} // namespace

// The fonts are a big resource inside the static library: no code refers to its object file, so
// the linker would leave it out unless it is named here. (Outside any namespace, as the macro
// declares the resource's function where it stands.)
static void loadFontResource()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(murvo_fonts);
        return true;
    }();
    Q_UNUSED(loaded);
}

QStringList registerFonts(const QList<BundledFont> &fonts)
{
    loadFontResource();
    QStringList problems;
    for (const BundledFont &font : fonts) {
        if (QString problem = registerFont(font); !problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QStringList installAppFonts()
{
    static const QStringList problems = install();
    return problems;
}
