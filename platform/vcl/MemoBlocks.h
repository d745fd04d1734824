// How a memo shows its 8-bit text: each line end starts a block, and a line
// longer than LineBlockChars goes on in further blocks of at most that many
// characters. Qt lays out a block whole each time it grows, so a line that
// grows by appends is laid out again only in its last block, not whole.
#pragma once
#include <QString>
#include <string_view>
#include <vector>

class QTextBlock;
class QTextDocument;

// Each new block that comes into view is laid out whole, and the pane shows
// the end of what it is given: wider blocks cost the paint that follows each
// append (measured: at 1024 a long line already costs twice what lines do).
constexpr int LineBlockChars = 512;

struct ShownText {
    QString text;                 // line ends and breaks within lines as '\n'
    std::vector<bool> continued;  // for each '\n' of text: a break within a line
};

// A piece of a memo's 8-bit text as shown. afterCR: the text before it ended
// in CR, so a first LF ends no further line. column: the characters of the
// last block shown so far; it is moved on to the end of the piece.
ShownText ShowText(std::string_view ansi, bool afterCR, int& column);

// Marks the block numbered first as going on a line or not, and the blocks
// after it as the breaks of what was put there say.
void MarkBlocks(QTextDocument* document, int first, bool firstContinued, const std::vector<bool>& continued);

// True for a block that goes on the line of the block before it.
bool ContinuesLine(const QTextBlock& block);
