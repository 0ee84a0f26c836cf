/*
 * Keeps a hue, normalised once by sanitizeDegrees, and a chroma; tones are solved on each call,
 * without caching.
 */
#include "tonal_palette.h"

#include "color_utils.h"
#include "hct_solver.h"

namespace murvo::color {

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(sanitizeDegrees(hue))
    , m_chroma(chroma)
{
}

std::uint32_t TonalPalette::tone(double tone) const
{
    return solveHct(m_hue, m_chroma, tone);
}

} // namespace murvo::color
