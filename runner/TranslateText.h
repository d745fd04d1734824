// The converter's console output as the output pane shows it: one chunk
// (what one read of the pipe returned) translated into Ukrainian, with the
// numbers of its progress fragments taken out for the bars.
#pragma once
#include "AnsiString.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TranslatedText {
    AnsiString Text;             // what the output pane shows for this chunk (may be empty)
    std::vector<int> Progress;   // the number of every readable "process:" fragment, in order
};

// Keeps nothing between calls: a word or fragment cut by a chunk edge is
// seen in pieces, as the reader got it.
TranslatedText TranslateText(AnsiString chunk);

// The parts of the translation (blanks, the rows, replacing), open to the tests.
namespace translate {

struct Row {
    std::string_view Pattern;      // code page 1251, as the converter writes it
    std::string_view Replacement;  // code page 1251
};

// The translation rows in the order they are applied.
std::span<const Row> Rows();

// Every run of blanks (32 only) to one blank.
void CollapseBlanks(std::string& text);

// Replaces the first occurrence until none is left, each time looking again
// from the start, so occurrences sharing characters are all replaced. The
// replacement must not let this go on forever.
void ReplaceEvery(std::string& text, std::string_view pattern, std::string_view replacement);

}  // namespace translate
