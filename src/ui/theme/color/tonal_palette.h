#pragma once

#include <cstdint>

namespace murvo::color {

// All tones of one hue at one chroma (where the gamut allows that chroma).
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma);

    std::uint32_t tone(double tone) const;

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

} // namespace murvo::color
