/*
 * Builds each colour from its ARGB value and measures hue, chroma and tone back from it, so they
 * can differ from those requested.
 */
#include "hct.h"

#include "cam16.h"
#include "color_utils.h"
#include "hct_solver.h"

namespace murvo::color {

Hct::Hct(std::uint32_t argb)
    : m_argb(argb)
{
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(std::uint32_t argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solveHct(hue, chroma, tone));
}

} // namespace murvo::color
