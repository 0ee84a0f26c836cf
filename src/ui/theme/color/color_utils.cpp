/*
 * Converts colours between packed sRGB, linear RGB, XYZ and L*, and wraps angles. ARGB and XYZ
 * meet through linear RGB, while L* depends on Y alone. Results in ARGB are rounded and clamped
 * per channel, so values outside the gamut are cut off and do not survive a round trip.
 */
#include "color_utils.h"

#include <algorithm>
#include <cmath>

namespace murvo::color {

namespace {

// IEC 61966-2-1 primaries with the D65 white point, scaled so that white has Y = 1.
constexpr std::array<Vec3, 3> srgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// The inverse of srgbToXyz; the two have to change together.
constexpr std::array<Vec3, 3> xyzToSrgb = {{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// CIE constants, kept as exact rationals rather than the rounded 0.008856 / 903.3.
constexpr double epsilon = 216.0 / 24389.0;
// kappa * epsilon is 8, the L* at which the cube root and the straight line meet.
constexpr double kappa = 24389.0 / 27.0;

int roundToByte(double value)
{
    // Rounds before clamping, so 255.4 gives 255 and -3.2 gives 0.
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

Vec3 multiply(const Vec3 &v, const std::array<Vec3, 3> &m)
{
    return {
        v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
        v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
        v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2],
    };
}

double linearized(int component)
{
    const double normalized = component / 255.0;
    // 0.040449936 / 12.92 is about 0.0031308, the threshold in delinearized(), so both directions
    // change branch at the same colour.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

double delinearized(double linear)
{
    const double normalized = linear / 100.0;
    // Negative input takes the linear branch, so pow() never gets a negative base.
    const double encoded = normalized <= 0.0031308
        ? normalized * 12.92
        : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return encoded * 255.0;
}

std::uint32_t argbFromLinrgb(const Vec3 &linrgb)
{
    return argbFromRgb(roundToByte(delinearized(linrgb[0])),
                       roundToByte(delinearized(linrgb[1])),
                       roundToByte(delinearized(linrgb[2])));
}

Vec3 linrgbFromXyz(const Vec3 &xyz)
{
    return multiply(xyz, xyzToSrgb);
}

Vec3 xyzFromLinrgb(const Vec3 &linrgb)
{
    return multiply(linrgb, srgbToXyz);
}

Vec3 xyzFromArgb(std::uint32_t argb)
{
    const Vec3 linrgb = {linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)),
                         linearized(blueFromArgb(argb))};
    return xyzFromLinrgb(linrgb);
}

std::uint32_t argbFromXyz(const Vec3 &xyz)
{
    return argbFromLinrgb(multiply(xyz, xyzToSrgb));
}

double lstarFromY(double y)
{
    const double ratio = y / 100.0;
    // y = 100 gives f = 1 and L* 100; y = 0 gives f = 16 / 116 and L* 0.
    const double f = ratio > epsilon ? std::cbrt(ratio) : (kappa * ratio + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double yFromLstar(double lstar)
{
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    // L* 50 gives ft = 0.569 and ft3 = 0.184, so Y is about 18.4.
    const double ratio = ft3 > epsilon ? ft3 : (116.0 * ft - 16.0) / kappa;
    return ratio * 100.0;
}

double lstarFromArgb(std::uint32_t argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

std::uint32_t argbFromLstar(double lstar)
{
    // A grey of the given lightness: equal linear channels give Y equal to each of them.
    const int component = roundToByte(delinearized(yFromLstar(lstar)));
    return argbFromRgb(component, component, component);
}

double sanitizeDegrees(double degrees)
{
    degrees = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

} // namespace murvo::color
