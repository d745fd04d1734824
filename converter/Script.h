#pragma once
// Script mode: an input file whose first line is "#eac3to-script" tells the
// stand-in step by step what to do, so tests can stage any converter
// behaviour (see README.md for the steps).
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Step {
    int lineNumber = 0;
    std::string name;
    std::string text;               // everything after the name and one blank
    std::vector<std::string> words; // the same, split at blanks
};

struct Script {
    std::vector<Step> steps;
    std::string error; // first mistake found, with its line number
};

// nullopt when the file is not a script (or cannot be read).
std::optional<Script> loadScript(const std::string& path);

// Runs the steps; returns only by exiting the process.
[[noreturn]] void runScript(const Script& script, int argc, char** argv);

} // namespace standin
