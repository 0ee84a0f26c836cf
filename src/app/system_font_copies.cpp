#include "app/system_font_copies.h"

#if MURVO_FONTCONFIG
#include <QByteArray>
#include <QString>
#include <fontconfig/fontconfig.h>
#endif

void hideSystemCopiesOf(const QStringList &families)
{
#if MURVO_FONTCONFIG
    // The user's configuration as it stands, plus a rule that refuses these families while
    // the system's fonts are listed. Fonts the app registers itself are added afterwards and
    // never pass through the rule.
    QByteArray rules = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                       "<fontconfig><selectfont><rejectfont>";
    for (const QString &family : families)
        rules += "<pattern><patelt name=\"family\"><string>" + family.toHtmlEscaped().toUtf8() + "</string></patelt></pattern>";
    rules += "</rejectfont></selectfont></fontconfig>";
    FcConfig *config = FcInitLoadConfig();
    if (!config)
        return;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(rules.constData()), FcTrue)
        && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // takes its own reference
    FcConfigDestroy(config);
#else
    Q_UNUSED(families);
#endif
}
