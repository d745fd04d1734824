#include "CommandLineArgs.h"

namespace win {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    size_t i = 0;
    const size_t end = line.size();
    // The program too: a file name here can hold a quote, which only the
    // escapes can carry.
    for (;;) {
        while (i < end && IsBlank(line[i])) ++i;
        if (i == end) break;
        std::string arg;
        bool quoted = false;
        while (i < end && (quoted || !IsBlank(line[i]))) {
            size_t slashes = 0;
            while (i < end && line[i] == '\\') {
                ++slashes;
                ++i;
            }
            if (i < end && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                } else if (quoted && i + 1 < end && line[i + 1] == '"') {
                    arg += '"';  // "" within quotes, and the quotes go on
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(slashes, '\\');
                if (i < end && (quoted || !IsBlank(line[i]))) arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

std::string QuoteArgument(std::string_view argument)
{
    std::string quoted = "\"";
    size_t slashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // backslashes before a quote are doubled, and the quote escaped
        quoted.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        quoted += c;
    }
    // before the closing quote too
    quoted.append(2 * slashes, '\\');
    quoted += '"';
    return quoted;
}

}  // namespace win
