#pragma once

#include <cstdint>

#include "viewing_conditions.h"

namespace murvo::color {

// Appearance correlates of a colour under given viewing conditions (CIE CAM16).
struct Cam16
{
    double hue;     // degrees, [0, 360)
    double chroma;  // C
    double j;       // lightness
    double q;       // brightness
    double m;       // colourfulness
    double s;       // saturation

    static Cam16 fromXyz(const Vec3 &xyz,
                         const ViewingConditions &vc = ViewingConditions::standard());
    static Cam16 fromArgb(std::uint32_t argb,
                          const ViewingConditions &vc = ViewingConditions::standard());
    static Cam16 fromJch(double j, double c, double h,
                         const ViewingConditions &vc = ViewingConditions::standard());

    Vec3 toXyz(const ViewingConditions &vc = ViewingConditions::standard()) const;
    std::uint32_t toArgb(const ViewingConditions &vc = ViewingConditions::standard()) const;
};

// Only the hue correlate; cheaper than a full conversion, for searches that compare hues.
double cam16HueOfXyz(const Vec3 &xyz, const ViewingConditions &vc = ViewingConditions::standard());

} // namespace murvo::color
