/*
 * Computes the CAM16 constants of a viewing environment, and the compression of cone responses
 * with its inverse. The steps in make build on each other: adaptation factors and luminance level
 * come first, because the response of white needs both.
 */
#include "viewing_conditions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace murvo::color {

namespace {

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

double adaptedResponse(double component, double fl)
{
    // A fractional power of a negative number is NaN, so the magnitude is compressed and the sign
    // put back.
    const double af = std::pow(fl * std::abs(component) / 100.0, 0.42);
    return std::copysign(400.0 * af / (af + 27.13), component);
}

double unadaptedResponse(double adapted, double fl)
{
    const double magnitude = std::abs(adapted);
    // Compressed magnitudes stay below 400, where this denominator reaches zero; the clamp keeps a
    // larger input from giving pow a negative base.
    const double base = std::max(0.0, 27.13 * magnitude / (400.0 - magnitude));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), adapted);
}

ViewingConditions ViewingConditions::make(const Vec3 &whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround,
                                          bool discountingIlluminant)
{
    // An L* of exactly 0 would make n zero and the induction factors infinite.
    backgroundLstar = std::max(0.1, backgroundLstar);

    ViewingConditions vc{};
    const Vec3 rgbW = multiply(whitePoint, m16);

    // surround runs from 0 (dark) through 1 (dim) to 2 (average).
    const double f = 0.8 + surround / 10.0;
    // Average surround, 2, gives f = 1.0 and c = 0.69.
    vc.c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    vc.nc = f;

    double d = discountingIlluminant
        ? 1.0
        : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    d = std::clamp(d, 0.0, 1.0);
    // Full adaptation (d = 1) scales each channel of white to 100; d = 0 leaves the channels
    // unchanged.
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;

    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);

    vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;

    Vec3 rgbA;
    for (int i = 0; i < 3; ++i)
        rgbA[i] = adaptedResponse(vc.rgbD[i] * rgbW[i], vc.fl);
    vc.aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * vc.nbb;
    return vc;
}

const ViewingConditions &ViewingConditions::standard()
{
    // The adapting luminance works out at about 11.7, and fl at about 0.39.
    static const ViewingConditions vc = make(
        whitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return vc;
}

} // namespace murvo::color
