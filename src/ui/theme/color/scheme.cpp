/*
 * Builds the dark colour scheme from one seed. Only the CAM16 hue of the seed is used: it fixes
 * the hue of five palettes, while a sixth, for errors, has a constant hue. Each role is then one
 * palette sampled at a fixed tone, so light and dark pairings come from the tone numbers and not
 * from the seed. A separate table pairs role names with pointers to members, letting callers loop
 * over a finished Scheme.
 */
#include "scheme.h"

#include "hct.h"
#include "tonal_palette.h"

namespace murvo::color {

Scheme darkTonalSpot(std::uint32_t seedArgb)
{
    const double hue = Hct::fromArgb(seedArgb).hue();

    const TonalPalette primary(hue, 36.0);
    const TonalPalette secondary(hue, 16.0);
    // The sum may pass 360, which the palette constructor handles with sanitizeDegrees: a seed hue
    // of 330 gives 390, the same angle as 30.
    const TonalPalette tertiary(hue + 60.0, 24.0);
    const TonalPalette neutral(hue, 6.0);
    const TonalPalette neutralVariant(hue, 8.0);
    // Errors look the same whatever the seed: a fixed red.
    const TonalPalette error(25.0, 84.0);

    // Value-initialised, so a role added to Scheme but not assigned here comes out as 0, fully
    // transparent black.
    Scheme s{};
    // Accents keep a tone gap of 60 between a fill and what is drawn on it. Tones 80 and 20 have
    // luminances of about 0.567 and 0.030, a WCAG contrast near 7.7:1; the container pair 30 and
    // 90 gives about 7.2:1. Moving one tone means checking its partner.
    s.primary = primary.tone(80);
    s.onPrimary = primary.tone(20);
    s.primaryContainer = primary.tone(30);
    s.onPrimaryContainer = primary.tone(90);

    s.secondary = secondary.tone(80);
    s.onSecondary = secondary.tone(20);
    s.secondaryContainer = secondary.tone(30);
    s.onSecondaryContainer = secondary.tone(90);

    s.tertiary = tertiary.tone(80);
    s.onTertiary = tertiary.tone(20);
    s.tertiaryContainer = tertiary.tone(30);
    s.onTertiaryContainer = tertiary.tone(90);

    s.error = error.tone(80);
    s.onError = error.tone(20);
    s.errorContainer = error.tone(30);
    s.onErrorContainer = error.tone(90);

    s.surface = neutral.tone(6);
    s.onSurface = neutral.tone(90);
    s.surfaceVariant = neutralVariant.tone(30);
    s.onSurfaceVariant = neutralVariant.tone(80);
    s.outline = neutralVariant.tone(60);
    s.outlineVariant = neutralVariant.tone(30);

    s.inverseSurface = neutral.tone(90);
    s.inverseOnSurface = neutral.tone(20);
    // Tone 40 rather than 80, because this accent sits on the light inverseSurface at tone 90,
    // where it has a contrast of about 5:1.
    s.inversePrimary = primary.tone(40);

    // The container tones rise 4, 10, 12, 17, 22 from lowest to highest, with surfaceBright above
    // them at 24; changes should keep that order.
    s.surfaceDim = neutral.tone(6);
    s.surfaceBright = neutral.tone(24);
    s.surfaceContainerLowest = neutral.tone(4);
    s.surfaceContainerLow = neutral.tone(10);
    s.surfaceContainer = neutral.tone(12);
    s.surfaceContainerHigh = neutral.tone(17);
    s.surfaceContainerHighest = neutral.tone(22);
    return s;
}

const std::array<std::pair<std::string_view, std::uint32_t Scheme::*>, 32> &schemeRoles()
{
    // Built on the first call and shared afterwards. A 33rd entry fails to compile, but a missing
    // one would leave an empty name and a null member pointer at the end.
    static const std::array<std::pair<std::string_view, std::uint32_t Scheme::*>, 32> roles = {{
        {"primary", &Scheme::primary},
        {"onPrimary", &Scheme::onPrimary},
        {"primaryContainer", &Scheme::primaryContainer},
        {"onPrimaryContainer", &Scheme::onPrimaryContainer},
        {"secondary", &Scheme::secondary},
        {"onSecondary", &Scheme::onSecondary},
        {"secondaryContainer", &Scheme::secondaryContainer},
        {"onSecondaryContainer", &Scheme::onSecondaryContainer},
        {"tertiary", &Scheme::tertiary},
        {"onTertiary", &Scheme::onTertiary},
        {"tertiaryContainer", &Scheme::tertiaryContainer},
        {"onTertiaryContainer", &Scheme::onTertiaryContainer},
        {"error", &Scheme::error},
        {"onError", &Scheme::onError},
        {"errorContainer", &Scheme::errorContainer},
        {"onErrorContainer", &Scheme::onErrorContainer},
        {"surface", &Scheme::surface},
        {"onSurface", &Scheme::onSurface},
        {"surfaceVariant", &Scheme::surfaceVariant},
        {"onSurfaceVariant", &Scheme::onSurfaceVariant},
        {"outline", &Scheme::outline},
        {"outlineVariant", &Scheme::outlineVariant},
        {"inverseSurface", &Scheme::inverseSurface},
        {"inverseOnSurface", &Scheme::inverseOnSurface},
        {"inversePrimary", &Scheme::inversePrimary},
        {"surfaceDim", &Scheme::surfaceDim},
        {"surfaceBright", &Scheme::surfaceBright},
        {"surfaceContainerLowest", &Scheme::surfaceContainerLowest},
        {"surfaceContainerLow", &Scheme::surfaceContainerLow},
        {"surfaceContainer", &Scheme::surfaceContainer},
        {"surfaceContainerHigh", &Scheme::surfaceContainerHigh},
        {"surfaceContainerHighest", &Scheme::surfaceContainerHighest},
    }};
    return roles;
}

} // namespace murvo::color
