// One command line string and its arguments, as the C runtime of the
// original platform splits it (8-bit texts, bytes are not interpreted).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Blanks and tabs separate; double quotes group. Before a quote, 2n
// backslashes give n and the quote groups, 2n+1 give n and a literal quote;
// other backslashes are literal; "" inside quotes is a literal quote. The
// first argument, the program, is simpler: quotes group and are dropped,
// backslashes are always literal. Leading blanks are skipped.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Quotes an argument (not the program) so SplitCommandLine gives it back
// unchanged; a name without quotes and trailing backslashes simply becomes
// "name". The program may be quoted as "path" if it holds no quote.
std::string QuoteArgument(std::string_view argument);

}  // namespace win
