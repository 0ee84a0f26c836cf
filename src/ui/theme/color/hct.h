#pragma once

#include <cstdint>

namespace murvo::color {

// A colour described by CAM16 hue and chroma and CIE L* tone: hue and chroma as the eye
// judges them, tone as the contrast between two colours depends on it.
class Hct
{
public:
    static Hct fromArgb(std::uint32_t argb);
    // The sRGB colour nearest to the request; chroma is lowered when out of gamut.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    std::uint32_t argb() const { return m_argb; }

private:
    explicit Hct(std::uint32_t argb);

    double m_hue = 0.0;
    double m_chroma = 0.0;
    double m_tone = 0.0;
    std::uint32_t m_argb = 0;
};

} // namespace murvo::color
