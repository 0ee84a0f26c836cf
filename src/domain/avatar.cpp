#include "domain/avatar.h"

#include <cstdlib>

QString Avatar::letter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    return QString(name.front().toUpper());
}

int Avatar::hue(const QString &name)
{
    // The full lower-case mapping (QString's, not QChar's), so that e.g. "İ" and "i̇" agree.
    const QString lower = name.toLower();
    int hue = 0;
    for (const QChar unit : lower)
        hue = (hue * 31 + unit.unicode()) % 360;
    return hue;
}

namespace {

// One RGB channel of the colour, in 0..255. With saturation 0.55 and value 0.5 the chroma is
// 11/40 and the floor m is 9/40, so a channel is (11·k + 540) / 2400 of full scale for a
// share k in 0..60 of the chroma. Integer arithmetic keeps the exact halves (127.5 must give
// 128) that a floating-point 0.275 + 0.225 would miss.
int channel(int chromaShare)
{
    const int numerator = 255 * (11 * chromaShare + 540);
    return (2 * numerator + 2400) / 4800; // round half away from zero; always positive here
}

} // namespace

QColor Avatar::color(const QString &name)
{
    const int h = hue(name);
    // X's share of the chroma, in sixtieths: 60·(1 − |((h / 60) mod 2) − 1|).
    const int x = 60 - std::abs(h % 120 - 60);
    const int c = channel(60), xs = channel(x), zero = channel(0);
    int r, g, b;
    if (h < 60)
        r = c, g = xs, b = zero;
    else if (h < 120)
        r = xs, g = c, b = zero;
    else if (h < 180)
        r = zero, g = c, b = xs;
    else if (h < 240)
        r = zero, g = xs, b = c;
    else if (h < 300)
        r = xs, g = zero, b = c;
    else
        r = c, g = zero, b = xs;
    return QColor(r, g, b);
}
