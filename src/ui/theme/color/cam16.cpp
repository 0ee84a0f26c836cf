/*
 * Converts between XYZ and the CAM16 correlates. The forward path turns XYZ into adapted cone
 * responses and opponent signals, then derives the correlates; toXyz() undoes those steps from
 * lightness, chroma and hue alone. Both directions need the same viewing conditions for a colour
 * to come back unchanged.
 */
#include "cam16.h"

#include <cmath>
#include <numbers>

namespace murvo::color {

namespace {

// Degrees in a radian: multiply to get degrees, divide to get radians.
constexpr double degrees = 180.0 / std::numbers::pi;

struct Opponent
{
    double a, b;     // red-green, yellow-blue
    double u;        // the denominator term of t
    double p2;       // unscaled achromatic response
};

Opponent opponentOf(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Vec3 cone = multiply(xyz, m16);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i)
        adapted[i] = adaptedResponse(vc.rgbD[i] * cone[i], vc.fl);
    const auto [ra, ga, ba] = adapted;
    return {
        (11.0 * ra - 12.0 * ga + ba) / 11.0,
        (ra + ga - 2.0 * ba) / 9.0,
        (20.0 * ra + 20.0 * ga + 21.0 * ba) / 20.0,
        (40.0 * ra + 20.0 * ga + ba) / 20.0,
    };
}

// Eccentricity factor.
double eccentricity(double hueRadians)
{
    // Ranges from 0.25 * 2.8 = 0.7 to 0.25 * 4.8 = 1.2, so it is never zero.
    return 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
}

} // namespace

double cam16HueOfXyz(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Opponent o = opponentOf(xyz, vc);
    // atan2 gives -180 to 180; a = 0 with b = -1 is -90, which becomes 270.
    return sanitizeDegrees(std::atan2(o.b, o.a) * degrees);
}

Cam16 Cam16::fromXyz(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Opponent o = opponentOf(xyz, vc);
    const double hue = sanitizeDegrees(std::atan2(o.b, o.a) * degrees);

    const double ac = o.p2 * vc.nbb;
    // A colour whose ac equals the white's aw gets a j of exactly 100.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;

    const double p1 = 50000.0 / 13.0 * eccentricity(hue / degrees) * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(o.a, o.b) / (o.u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.flRoot;
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    return {hue, chroma, j, q, m, s};
}

Cam16 Cam16::fromArgb(std::uint32_t argb, const ViewingConditions &vc)
{
    return fromXyz(xyzFromArgb(argb), vc);
}

Cam16 Cam16::fromJch(double j, double c, double h, const ViewingConditions &vc)
{
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    const double m = c * vc.flRoot;
    // At j = 0 the square root is 0, so alpha is set rather than divided.
    const double alpha = j == 0.0 ? 0.0 : c / std::sqrt(j / 100.0);
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    return {sanitizeDegrees(h), c, j, q, m, s};
}

Vec3 Cam16::toXyz(const ViewingConditions &vc) const
{
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    // Inverts the alpha formula of fromXyz(): divides out the factor that depends on n, then
    // undoes the power 0.9.
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hueRadians = hue / degrees;

    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eccentricity(hueRadians) * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;

    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    // Solves the forward formula of t for the length of (a, b). The unknown u is replaced by p2 -
    // (11a + 108b) / 23, which follows from the sums in opponentOf().
    const double gamma
        = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;

    // Inverts the sums of opponentOf(). For a grey, a = b = 0 and all three responses equal p2 /
    // 3.05.
    const Vec3 adapted = {
        (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
        (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
        (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0,
    };
    Vec3 cone;
    for (int i = 0; i < 3; ++i)
        cone[i] = unadaptedResponse(adapted[i], vc.fl) / vc.rgbD[i];
    return multiply(cone, m16Inverse);
}

std::uint32_t Cam16::toArgb(const ViewingConditions &vc) const
{
    return argbFromXyz(toXyz(vc));
}

} // namespace murvo::color
