#pragma once
// eac3to's command line: source, destination, then options in any order.
#include <optional>
#include <string>

namespace standin {

struct Options {
    std::string input;  // native paths, as given
    std::string output;
    std::string logPath;
    bool progressNumbers = false;
    std::string sourceFps; // "25.000"; empty when not given
    std::string targetFps;
    int resampleTo = 0;    // Hz; 0 = keep
    bool r8brain = false;
    int downBits = 0;      // 0 = default depth
    bool full = false;
    int bitrate = 0;       // AC3 kbps; 0 = default
    bool no2ndPass = false;
    // First argument the converter does not know, without its dash.
    std::optional<std::string> unknown;
};

// Reads every argument even after an unknown one, so -log= still counts.
Options parseCommandLine(int argc, char** argv);

} // namespace standin
