// One command line string and its arguments, as the C runtime of the
// original platform splits it (8-bit texts, bytes are not interpreted).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Blanks and tabs separate; double quotes group. Before a quote, 2n
// backslashes give n and the quote groups, 2n+1 give n and a literal quote;
// other backslashes are literal; "" inside quotes is a literal quote.
// Leading blanks are skipped. The C runtime reads the first argument, the
// program, without escapes, since a Windows file name holds no quote; here
// one can, so the program is read like every other argument. For any name
// that does not end in a backslash and holds no quote the two agree.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Quotes an argument, the program included, so SplitCommandLine gives it
// back unchanged; a name without quotes and trailing backslashes simply
// becomes "name".
std::string QuoteArgument(std::string_view argument);

}  // namespace win
