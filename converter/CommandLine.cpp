/*
 * Turns argv into Options. The first argument is always the source, and the second is the
 * destination unless it starts with a dash. Every later argument goes through takeOption, which
 * matches it case-insensitively against flags, value prefixes and the fixed tables of frame rates,
 * sample rates, depths and AC3 bit rates.
 */
#include "CommandLine.h"

#include "Text.h"

#include <array>
#include <string_view>

namespace standin {
namespace {

constexpr std::array<std::string_view, 11> kFrameRates = {
    "23.976", "24.000", "24.975", "25.000", "29.970", "30.000",
    "47.952", "48.000", "50.000", "59.940", "60.000"};
constexpr std::array<int, 4> kSampleRates = {44100, 48000, 88200, 96000};
constexpr std::array<int, 3> kDepths = {16, 24, 32};
// The AC3 bit rates the encoder offers.
constexpr std::array<int, 15> kBitrates = {64, 80, 96, 112, 128, 160, 192, 224,
                                           256, 320, 384, 448, 512, 576, 640};

// Returns the table's own string_view, so the result does not depend on the argument's storage; an
// empty view means no match. Matching is exact, so "25" or "25.0" do not count.
std::string_view frameRate(std::string_view text)
{
    for (auto rate : kFrameRates)
        if (text == rate)
            return rate;
    return {};
}

// A whole decimal number from the given set, or 0.
template <std::size_t N>
int numberFrom(std::string_view text, const std::array<int, N>& allowed)
{
    // At most six digits keeps value far from int overflow.
    if (text.empty() || text.size() > 6)
        return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    // A leading zero is refused, so "-down016" and "-resampleto048000" give 0 even though their
    // values are in the tables.
    for (int a : allowed)
        if (a == value && text[0] != '0')
            return value;
    return 0;
}

bool takeOption(Options& o, std::string_view arg)
{
    if (arg.size() < 2 || arg[0] != '-')
        return false;
    const std::string_view name = arg.substr(1);
    if (equalsIgnoreCase(name, "progressnumbers")) { o.progressNumbers = true; return true; }
    if (equalsIgnoreCase(name, "r8brain")) { o.r8brain = true; return true; }
    if (equalsIgnoreCase(name, "full")) { o.full = true; return true; }
    if (equalsIgnoreCase(name, "no2ndpass")) { o.no2ndPass = true; return true; }
    if (startsWithIgnoreCase(name, "log=")) { o.logPath = std::string(name.substr(4)); return true; }
    // Checked before the prefixed options: "-25.000" sets the source rate, while a target rate
    // needs the "changeto" prefix.
    if (auto fps = frameRate(name); !fps.empty()) { o.sourceFps = std::string(fps); return true; }
    if (startsWithIgnoreCase(name, "changeto")) {
        auto fps = frameRate(name.substr(8));
        if (fps.empty())
            return false;
        o.targetFps = std::string(fps);
        return true;
    }
    if (startsWithIgnoreCase(name, "resampleto")) {
        o.resampleTo = numberFrom(name.substr(10), kSampleRates);
        return o.resampleTo != 0;
    }
    if (startsWithIgnoreCase(name, "down")) {
        o.downBits = numberFrom(name.substr(4), kDepths);
        return o.downBits != 0;
    }
    // Last resort is a bare allowed rate, as in "-448"; "-449" falls through to false.
    if (int kbps = numberFrom(name, kBitrates)) { o.bitrate = kbps; return true; }
    return false;
}

} // namespace

Options parseCommandLine(int argc, char** argv)
{
    Options o;
    int i = 1;
    if (i < argc)
        o.input = argv[i++];
    // argv[1] is taken as the source even when it begins with a dash.
    if (i < argc && argv[i][0] != '-')
        o.output = argv[i++];
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only the first unrecognised argument is kept, with one leading dash removed, so "-foo"
        // is stored as "foo".
        if (!takeOption(o, arg) && !o.unknown)
            o.unknown = std::string(arg.substr(!arg.empty() && arg[0] == '-' ? 1 : 0));
    }
    return o;
}

} // namespace standin
