#pragma once

#include "color_utils.h"

namespace murvo::color {

// The CAM16 parameters that depend only on the viewing environment, precomputed once.
struct ViewingConditions
{
    double n;       // background luminance relative to white
    double aw;      // achromatic response of white
    double nbb;     // background induction factor (equal to the chromatic induction factor)
    double ncb;
    double c;       // impact of surround
    double nc;      // chromatic induction factor of the surround
    Vec3 rgbD;      // per-channel degree of adaptation to the white point
    double fl;      // luminance-level adaptation factor
    double flRoot;  // fl^(1/4)
    double z;       // base exponential nonlinearity

    static ViewingConditions make(const Vec3 &whitePoint, double adaptingLuminance,
                                  double backgroundLstar, double surround,
                                  bool discountingIlluminant);

    // D65, a dim grey room (the adapting field is a mid-grey L* 50 at 200/pi cd/m2),
    // average surround: what a screen in an ordinary room looks like.
    static const ViewingConditions &standard();
};

// Cone responses (CAM16's modified CAT02).
inline constexpr std::array<Vec3, 3> m16 = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

inline constexpr std::array<Vec3, 3> m16Inverse = {{
    {1.86206786, -1.01125463, 0.14918677},
    {0.38752654, 0.62144744, -0.00897398},
    {-0.01584150, -0.03412294, 1.04996444},
}};

// Post-adaptation nonlinear compression of one cone response, and its inverse.
double adaptedResponse(double component, double fl);
double unadaptedResponse(double adapted, double fl);

} // namespace murvo::color
