#pragma once
// The log file named by -log=: header, command line, rule, then the lines.
// Kept in memory and written when the run ends, replacing any old file.
#include <string>
#include <string_view>
#include <vector>

namespace standin {

inline constexpr std::string_view kVersionLine = "eac3to v3.27 (Velmora stand-in)";

class Log {
public:
    Log(std::string path, std::string commandLine);

    void add(std::string_view text);
    void addError(std::string_view text) { add(std::string(text) + "  <ERROR>"); }
    void addWarning(std::string_view text) { add(std::string(text) + "  <WARNING>"); }

    // Scripts may suppress the file or dictate its bytes.
    void disable() { enabled_ = false; }
    void appendRaw(std::string_view bytes);

    std::string contents() const;
    // Writes the file now; fd of the still open file if keepOpen, else -1.
    int save(bool keepOpen = false) const;

private:
    std::string path_;
    std::string commandLine_;
    std::vector<std::string> lines_;
    bool enabled_ = true;
    bool raw_ = false;
    std::string rawBytes_;
};

// The command line as the log shows it: argv[0] always quoted, other
// arguments only when they hold blanks, all in code page 1251.
std::string logCommandLine(int argc, char** argv);

} // namespace standin
