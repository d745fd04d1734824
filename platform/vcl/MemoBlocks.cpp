/*
 * Converts a piece of a memo's 8-bit text into the text the pane shows, plus the breaks within
 * lines, and marks the resulting blocks so that a break can be told from a line end. column
 * carries the last block's length from one piece to the next.
 */
#include "MemoBlocks.h"

#include "CodePage.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace {
constexpr int Continued = 1;  // a block's user state; Qt's default is -1
}  // namespace

ShownText ShowText(std::string_view ansi, bool afterCR, int& column)
{
    // The pane shows line breaks; the 8-bit text keeps CR LF.
    std::string lines;
    lines.reserve(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i) {
        char c = ansi[i];
        // CR LF, a lone CR and a lone LF each become one '\n'. afterCR drops an LF that opens the
        // piece when the previous piece ended in CR.
        if (c == '\n' && ((i == 0 && afterCR) || (i > 0 && ansi[i - 1] == '\r'))) continue;
        lines += (c == '\r') ? '\n' : c;
    }
    const QString plain = win::AnsiToQString(lines);

    ShownText shown;
    shown.text.reserve(plain.size() + plain.size() / LineBlockChars + 1);
    for (qsizetype at = 0; at < plain.size();) {
        const qsizetype lineEnd = plain.indexOf(u'\n', at);
        const qsizetype stop = lineEnd < 0 ? plain.size() : lineEnd;
        while (at < stop) {
            // With column 500 and 20 characters, 12 fill the block to 512. A break marked true
            // then starts a block holding 8, which leaves column at 8.
            if (column >= LineBlockChars) {
                shown.text += u'\n';
                shown.continued.push_back(true);
                column = 0;
            }
            const qsizetype take = std::min<qsizetype>(stop - at, LineBlockChars - column);
            shown.text += QStringView(plain).mid(at, take);
            column += int(take);
            at += take;
        }
        if (lineEnd >= 0) {
            shown.text += u'\n';
            shown.continued.push_back(false);
            column = 0;
            at = lineEnd + 1;
        }
    }
    return shown;
}

void MarkBlocks(QTextDocument* document, int first, bool firstContinued, const std::vector<bool>& continued)
{
    // The flags are set in order: the block numbered first, then one following block for each
    // entry of continued.
    QTextBlock block = document->findBlockByNumber(first);
    block.setUserState(firstContinued ? Continued : -1);
    for (bool c : continued) {
        block = block.next();
        block.setUserState(c ? Continued : -1);
    }
}

bool ContinuesLine(const QTextBlock& block) { return block.userState() == Continued; }
