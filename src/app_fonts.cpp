#include "app_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace {

void addFont(const QString &resourcePath)
{
    // The fonts are stored uncompressed, so the mapped resource is handed over without a copy.
    const QResource resource(resourcePath);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return;
    QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
}

} // namespace

void installAppFonts()
{
    for (const char *name : {"Roboto-Regular.ttf", "Roboto-Medium.ttf", "Roboto-Bold.ttf",
                             "MaterialIcons-Regular.ttf", "NotoColorEmoji.ttf", "MurvoSymbols.ttf"})
        addFont(QStringLiteral(":/fonts/") + QLatin1String(name));

    QFont font(QStringLiteral("Roboto"));
    // Without the emoji family right behind the text family some emoji come out monochrome
    // from whatever other font has the code point. Our few extra symbols come last.
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Noto Color Emoji"), QStringLiteral("Murvo Symbols")});
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
