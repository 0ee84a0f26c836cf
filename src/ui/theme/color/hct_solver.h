#pragma once

#include <cstdint>

namespace murvo::color {

// The sRGB colour with the given CAM16 hue, CIE L* tone and, as far as the gamut allows,
// CAM16 chroma. When the chroma cannot be reached at that hue and tone, the result is the
// most chromatic colour that can: hue and tone are kept, chroma gives way.
std::uint32_t solveHct(double hue, double chroma, double tone);

} // namespace murvo::color
