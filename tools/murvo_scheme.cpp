// Prints the colour roles the app derives from a seed colour, for checking a theme by eye
// or diffing two seeds.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "scheme.h"

namespace {

bool parseSeed(std::string_view text, std::uint32_t &seed)
{
    // from_chars accepts no base prefix; left in place, 0xFF would parse as 0 and stop at the x.
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else if (text.starts_with('#'))
        text.remove_prefix(1);
    // Eight hex digits fill 32 bits, so the parse cannot overflow. Shorter input passes: 5B8CFF
    // gives a zero alpha byte.
    if (text.empty() || text.size() > 8)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed, 16);
    // The end check rejects trailing characters: 12G4 stores 0x12 in seed yet returns false.
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

int main(int argc, char **argv)
{
    std::uint32_t seed = 0;
    if (argc != 2 || !parseSeed(argv[1], seed)) {
        std::fprintf(stderr, "usage: murvo-scheme SEED\n"
                             "  SEED  the seed colour as hex ARGB, e.g. FF5B8CFF, 0xFF5B8CFF or #FF5B8CFF\n");
        return 2;
    }

    const murvo::color::Scheme scheme = murvo::color::darkTonalSpot(seed);
    for (const auto &[name, member] : murvo::color::schemeRoles()) {
        // The precision bounds the name because a string_view need not be null-terminated; the
        // mask drops alpha, so 0xFF5B8CFF prints as #5b8cff.
        std::printf("%.*s #%06x\n", int(name.size()), name.data(),
                    unsigned(scheme.*member & 0xFFFFFFu));
    }
    return 0;
}
