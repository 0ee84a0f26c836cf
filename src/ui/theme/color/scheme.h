#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

namespace murvo::color {

// Colour roles of the UI, each an ARGB value (0xAARRGGBB).
struct Scheme
{
    std::uint32_t primary, onPrimary, primaryContainer, onPrimaryContainer;
    std::uint32_t secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    std::uint32_t tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    std::uint32_t error, onError, errorContainer, onErrorContainer;
    std::uint32_t surface, onSurface, surfaceVariant, onSurfaceVariant;
    std::uint32_t outline, outlineVariant;
    std::uint32_t inverseSurface, inverseOnSurface, inversePrimary;
    std::uint32_t surfaceDim, surfaceBright;
    std::uint32_t surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    std::uint32_t surfaceContainerHigh, surfaceContainerHighest;
};

// A dark scheme of calm, low-chroma palettes all derived from the hue of one seed colour.
Scheme darkTonalSpot(std::uint32_t seedArgb);

// Every role with its name, in declaration order.
const std::array<std::pair<std::string_view, std::uint32_t Scheme::*>, 32> &schemeRoles();

} // namespace murvo::color
