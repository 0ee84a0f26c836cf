#pragma once

#include <array>
#include <cstdint>

// Conversions between 8-bit sRGB, linear RGB, CIE XYZ and CIE L*.
// Linear RGB and XYZ are on a 0..100 scale (Y = 100 is the white point), as CAM16 expects.
namespace murvo::color {

using Vec3 = std::array<double, 3>;

constexpr std::uint32_t argbFromRgb(int r, int g, int b)
{
    return 0xFF000000u | (std::uint32_t(r & 0xFF) << 16) | (std::uint32_t(g & 0xFF) << 8)
        | std::uint32_t(b & 0xFF);
}
constexpr int redFromArgb(std::uint32_t argb) { return int((argb >> 16) & 0xFF); }
constexpr int greenFromArgb(std::uint32_t argb) { return int((argb >> 8) & 0xFF); }
constexpr int blueFromArgb(std::uint32_t argb) { return int(argb & 0xFF); }

// The D65 white point, Y normalised to 100.
inline constexpr Vec3 whitePointD65 = {95.047, 100.0, 108.883};

// Relative luminance weights of linear sRGB (the middle row of the sRGB -> XYZ matrix).
inline constexpr Vec3 luminanceWeights = {0.2126, 0.7152, 0.0722};

Vec3 multiply(const Vec3 &v, const std::array<Vec3, 3> &m);

double linearized(int component);        // 0..255 -> 0..100
double delinearized(double linear);      // 0..100 -> 0..255, not rounded
std::uint32_t argbFromLinrgb(const Vec3 &linrgb);

Vec3 linrgbFromXyz(const Vec3 &xyz);
Vec3 xyzFromLinrgb(const Vec3 &linrgb);
Vec3 xyzFromArgb(std::uint32_t argb);
std::uint32_t argbFromXyz(const Vec3 &xyz);

double lstarFromY(double y);
double yFromLstar(double lstar);
double lstarFromArgb(std::uint32_t argb);
std::uint32_t argbFromLstar(double lstar);

double sanitizeDegrees(double degrees);  // into [0, 360)

} // namespace murvo::color
