#include "hct_solver.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "cam16.h"
#include "color_utils.h"

namespace murvo::color {

namespace {

double luminanceOf(const Vec3 &linrgb)
{
    return linrgb[0] * luminanceWeights[0] + linrgb[1] * luminanceWeights[1]
        + linrgb[2] * luminanceWeights[2];
}

double hueOfLinrgb(const Vec3 &linrgb)
{
    return cam16HueOfXyz(xyzFromLinrgb(linrgb));
}

// Whether going up in hue from `from`, `hue` comes no later than `to`.
bool hueWithin(double from, double hue, double to)
{
    return sanitizeDegrees(hue - from) <= sanitizeDegrees(to - from);
}

// Newton's method on J for the colour of the requested hue and chroma whose luminance is y.
// Y grows roughly with J squared, which gives both the step and the starting guess.
// Gives nothing when that colour lies outside the sRGB cube.
std::optional<std::uint32_t> solveInGamut(double hue, double chroma, double y)
{
    constexpr int maxRounds = 5;
    constexpr double tolerance = 0.002;
    double j = std::sqrt(y) * 11.0;
    for (int round = 0; round < maxRounds; ++round) {
        const Vec3 linrgb = linrgbFromXyz(Cam16::fromJch(j, chroma, hue).toXyz());
        if (linrgb[0] < 0.0 || linrgb[1] < 0.0 || linrgb[2] < 0.0)
            return std::nullopt;
        const double fnj = luminanceOf(linrgb);
        if (fnj <= 0.0)
            return std::nullopt;
        if (round == maxRounds - 1 || std::abs(fnj - y) < tolerance) {
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return std::nullopt;
            return argbFromLinrgb(linrgb);
        }
        j -= (fnj - y) * j / (2.0 * fnj);
    }
    return std::nullopt;
}

// The colour of luminance y on the surface of the sRGB cube with the given hue.
// The plane of constant luminance cuts the cube in a convex polygon around the grey axis,
// and hue runs monotonically around it; find the side that spans the hue, then bisect it.
std::uint32_t solveOnGamutBoundary(double hue, double y)
{
    // The polygon's corners: where the plane crosses the cube's twelve edges.
    std::vector<Vec3> corners;
    for (int free = 0; free < 3; ++free) {
        const int a = (free + 1) % 3;
        const int b = (free + 2) % 3;
        for (double va : {0.0, 100.0}) {
            for (double vb : {0.0, 100.0}) {
                const double rest = y - luminanceWeights[a] * va - luminanceWeights[b] * vb;
                const double value = rest / luminanceWeights[free];
                if (value < 0.0 || value > 100.0)
                    continue;
                Vec3 corner;
                corner[free] = value;
                corner[a] = va;
                corner[b] = vb;
                corners.push_back(corner);
            }
        }
    }

    std::vector<double> hues;
    hues.reserve(corners.size());
    for (const Vec3 &corner : corners)
        hues.push_back(hueOfLinrgb(corner));

    // Two corners bound a side of the polygon exactly when they lie on the same cube face.
    auto onSameFace = [](const Vec3 &p, const Vec3 &q) {
        for (int i = 0; i < 3; ++i) {
            if (p[i] == q[i] && (p[i] == 0.0 || p[i] == 100.0))
                return true;
        }
        return false;
    };

    Vec3 low{}, high{};
    double lowHue = 0.0;
    double bestSpan = 361.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        for (std::size_t k = i + 1; k < corners.size(); ++k) {
            if (!onSameFace(corners[i], corners[k]))
                continue;
            // A side never spans half the hue circle, so its shorter arc is the one it covers.
            std::size_t from = i, to = k;
            if (sanitizeDegrees(hues[k] - hues[i]) > 180.0)
                std::swap(from, to);
            const double span = sanitizeDegrees(hues[to] - hues[from]);
            if (hueWithin(hues[from], hue, hues[to]) && span < bestSpan) {
                bestSpan = span;
                low = corners[from];
                high = corners[to];
                lowHue = hues[from];
            }
        }
    }

    // Bisect to the limit of double precision; the rounding to 8 bits is then the true one.
    double lo = 0.0, hi = 1.0;
    auto at = [&](double t) {
        return Vec3{low[0] + (high[0] - low[0]) * t, low[1] + (high[1] - low[1]) * t,
                    low[2] + (high[2] - low[2]) * t};
    };
    for (int i = 0; i < 64 && hi - lo > 1e-15; ++i) {
        const double mid = (lo + hi) / 2.0;
        const double midHue = hueOfLinrgb(at(mid));
        if (hueWithin(lowHue, hue, midHue))
            hi = mid;
        else
            lo = mid;
    }
    return argbFromLinrgb(at((lo + hi) / 2.0));
}

} // namespace

std::uint32_t solveHct(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);

    hue = sanitizeDegrees(hue);
    const double y = yFromLstar(tone);
    if (const auto exact = solveInGamut(hue, chroma, y))
        return *exact;
    return solveOnGamutBoundary(hue, y);
}

} // namespace murvo::color
