// The translation done the slow, literal way, 1-based on AnsiString, against the
// real function on many random and awkward chunks.
#include "TranslateText.h"

#include "SysUtils.h"
#include "TextHelpers.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Squeezes each run of spaces to one: the first blank of every adjacent pair is deleted and the
// index stays put, so "a   b" loses two blanks in place and becomes "a b". Tabs and line ends are
// not blanks here.
void LiteralCollapse(AnsiString& t)
{
    int i = 1;
    while (i < t.Length()) {
        if (t[i] == ' ' && t[i + 1] == ' ') t.Delete(i, 1);
        else ++i;
    }
}

// Each search starts from the beginning again, so a pattern that a replacement recreates is
// replaced too, alone or together with the text beside it. The loop therefore ends only when
// replacements cannot keep recreating the pattern.
void LiteralReplace(AnsiString& t, const AnsiString& pattern, const AnsiString& replacement)
{
    for (int at = t.Pos(pattern); at != 0; at = t.Pos(pattern)) {
        t.Delete(at, pattern.Length());
        t.Insert(replacement, at);
    }
}

// The characters the fallback scan takes as part of an unreadable number: digits, signs, hex
// markers, the decimal separators and the one blank left after collapsing.
bool IsNumberChar(char c)
{
    return c == ' ' || c == '+' || c == '-' || c == '$' || c == 'x' || c == 'X'
        || c == '.' || c == ',' || (c >= '0' && c <= '9');
}

// The steps run in a fixed order: collapse blanks, apply the rows in table order, remove the
// "analyze:" fragments, then read the "process:" fragments. Each step sees what the one before
// left.
TranslatedText LiteralTranslate(AnsiString t)
{
    LiteralCollapse(t);
    for (const translate::Row& row : translate::Rows())
        LiteralReplace(t, AnsiString(row.Pattern), AnsiString(row.Replacement));

    TranslatedText result;
    // Each pass pairs the first marker with the first '%' anywhere in the text, which may lie
    // before the marker.
    while (t.Pos("analyze:") != 0) {
        int a = t.Pos("analyze:");
        int p = t.Pos("%");
        // With no '%' anywhere, the whole chunk is dropped, for example "analyze: 5%\r\nReading
        // WAV...\r\nanalyze: 7". The result then has empty text and no progress, even if
        // "process:" values would have followed.
        if (p == 0) return result;
        if (p < a) {
            // Removes everything up to the '%' and the two characters after it. For
            // "1%\r\n2%\r\nabcanalyze: 5%\r\nEnd" this cuts "1%\r\n", then a second pass cuts
            // "2%\r\n", leaving "abcanalyze: 5%\r\nEnd".
            t.Delete(1, p + 2);
            a = t.Pos("analyze:");
            p = t.Pos("%");
            // With no '%' left the marker stays in the text, as in "1%\r\nanalyze: 5" becoming
            // "analyze: 5".
            if (p == 0) break;
        }
        // Deletes from the marker through two characters past the '%', so "analyze: 5%\r\n" loses
        // all 13 characters. A '%' still before the marker makes the length zero or less, and
        // nothing goes until the next pass. The exception is a '%' one or two places before the
        // marker: in "x%analyze:" the length is 2, which takes "an".
        if (a != 0 && p - a + 3 > 0) t.Delete(a, p - a + 3);
    }

    while (t.Pos("process:") != 0) {
        int a = t.Pos("process:");
        int p = t.Pos("%");
        // The text between the marker's end and the first '%'. It is empty when the '%' is missing
        // or lies at or before the marker's end.
        AnsiString number = p - a - 8 > 0 ? t.SubString(a + 8, p - a - 8) : AnsiString();
        int value = 0;
        // The cases show " 45", " +7", " $1F" and " 0x10" read as 45, 7, 31 and 16. On success the
        // marker, the number, the '%' and two more characters go.
        if (TryStrToInt(number, value)) {
            result.Progress.push_back(value);
            t.Delete(a, p - a + 3);
        } else {
            // The fallback skips the number characters after the marker. For "process: 7 Aborted"
            // it stops at 'A' (end 12) and deletes 11 characters, leaving "Aborted".
            int end = a + 8;
            while (end <= t.Length() && IsNumberChar(t[end])) ++end;
            // A '%' right after the scanned characters takes two more characters with it. The
            // clamp keeps the deletion inside the text when the '%' is near the end.
            if (end <= t.Length() && t[end] == '%') end = std::min(end + 3, t.Length() + 1);
            t.Delete(a, end - a);
        }
    }
    result.Text = t;
    return result;
}

// Pieces the converter's output is made of, cut anywhere, and the awkward
// neighbours of the rows' patterns.
std::vector<std::string> Pieces()
{
    // Duplicates make common pieces, such as a blank or "\r\n", more likely to be drawn.
    std::vector<std::string> pieces = {
        " ", " ", "  ", "     ", "\t", "\r\n", "\r\n", "\r", "\n", " to ", " to", "to ", "to",
        "analyze: 5%\r\n", "analyze: 100%", "analyze:", "analy", "ze:", "an", "a",
        "process: 45%\r\n", "process:  7%\r\n", "process: 100%", "process:", "proc", "ess:",
        "process: $1F%", "process: 0x", "process: -", "%", "%\r\n", "5%\r\n", "45", " 4 5",
        "x", "X", "$", "+", "-", ".", ",", "0", "9", "F", "Msg", "Aborted", "dB", "d", "B",
        "\"", "\" could", " not", "\xB3\xE2\xEF", "minute", "seconds", "second", "Done",
        "with", "wi", "th", "bi", "ts", "WAV", "s", "Track", "gain", "frame",
    };
    // Each pattern is added whole and as its two halves, so random chunks also end or begin in the
    // middle of a pattern.
    for (const translate::Row& row : translate::Rows()) {
        const std::string p(row.Pattern);
        pieces.push_back(p);
        pieces.push_back(p.substr(0, p.size() / 2));
        pieces.push_back(p.substr(p.size() / 2));
    }
    return pieces;
}

TEST(translateReference, RandomChunksAsTheLiteralSteps)
{
    const std::vector<std::string> all = Pieces();
    // fragments and their parts packed close together
    const std::vector<std::string> fragments = {
        "analyze: 5%\r\n", "process: 4%\r\n", "process: 1", "%", "%\r\n", "analyze:", "process:",
        "an", "alyze:", "proc", "ess:", "5", " ", "\r\n", "Msg", "x",
    };
    // A fixed seed makes every run draw the same chunks, so a failure can be repeated.
    std::mt19937 rng(20240517);
    for (int round = 0; round < 6000; ++round) {
        // Odd rounds draw from the whole vocabulary; even rounds, which include every
        // 1023-character round, draw from the dense fragments.
        const std::vector<std::string>& pieces = round % 2 ? all : fragments;
        // mostly short chunks, some up to a whole read
        size_t limit = round % 10 == 0 ? 1023 : 1 + rng() % 120;
        std::string chunk;
        while (chunk.size() < limit) chunk += pieces[rng() % pieces.size()];
        // Pieces are appended until the limit is reached and the excess is cut off, so the last
        // piece may be split just as a read splits output.
        chunk.resize(limit);
        // Shows the chunk escaped in any failure message.
        SCOPED_TRACE(Shown(chunk));
        TranslatedText fast = TranslateText(AnsiString(chunk));
        TranslatedText literal = LiteralTranslate(AnsiString(chunk));
        ASSERT_EQ(fast.Text, literal.Text);
        ASSERT_EQ(fast.Progress, literal.Progress);
    }
}

TEST(translateReference, RepeatedRunsAsTheLiteralSteps)
{
    // long runs of one piece: each replacement or deletion feeds the next
    const std::vector<std::string> runs = {
        " to", " to ", "dB", "withwith", "  ", "Done.", "analyze: 1%", "%analyze:",
        "%xanalyze:", "process:", "process:%", "procprocess: 1%\r\ness:", "5%\r\nprocess: 6%\r\n",
        "analanalyze: 5%\r\nyze:", "\" could not",
    };
    // Each run is repeated to fill 1023 characters and then cut, so the last copy is usually
    // partial.
    for (const std::string& run : runs) {
        std::string chunk;
        while (chunk.size() < 1023) chunk += run;
        chunk.resize(1023);
        SCOPED_TRACE(Shown(run));
        TranslatedText fast = TranslateText(AnsiString(chunk));
        TranslatedText literal = LiteralTranslate(AnsiString(chunk));
        ASSERT_EQ(fast.Text, literal.Text);
        ASSERT_EQ(fast.Progress, literal.Progress);
    }
}

TEST(translateReference, ReplaceEveryOnSelfOverlappingPatterns)
{
    // Small alphabets make patterns that overlap themselves and are made
    // again by their own replacements. The replacement holds fewer of the
    // alphabet's characters than the pattern, so the literal way ends.
    std::mt19937 rng(7);
    const std::string alphabet = "ab ";
    const std::string foreign = "XY";
    for (int round = 0; round < 20000; ++round) {
        std::string pattern, replacement, text;
        size_t length = 1 + rng() % 4;
        for (size_t i = 0; i < length; ++i) pattern += alphabet[rng() % alphabet.size()];
        // The replacement keeps at most length minus one characters of the alphabet, so each
        // substitution lowers their count by at least one. The number of passes is therefore
        // bounded by the text's length.
        size_t own = rng() % length;
        size_t extra = rng() % 4;
        for (size_t i = 0; i < own; ++i) replacement += alphabet[rng() % alphabet.size()];
        // The letters outside the alphabet are inserted at random places, so they can separate the
        // alphabet characters within the replacement.
        for (size_t i = 0; i < extra; ++i)
            replacement.insert(rng() % (replacement.size() + 1), 1, foreign[rng() % foreign.size()]);
        size_t textLength = rng() % 40;
        for (size_t i = 0; i < textLength; ++i) text += alphabet[rng() % alphabet.size()];

        AnsiString literal(text);
        LiteralReplace(literal, AnsiString(pattern), AnsiString(replacement));
        std::string fast = text;
        translate::ReplaceEvery(fast, pattern, replacement);
        ASSERT_EQ(AnsiString(fast), literal)
            << "text \"" << text << "\" pattern \"" << pattern << "\" replacement \"" << replacement << '"';
    }
}

TEST(translateReference, CollapseBlanksAsTheLiteralStep)
{
    std::mt19937 rng(11);
    // Three of the seven characters are blanks, so runs of several blanks are common.
    const std::string alphabet = "   \t\r\na";
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        size_t length = rng() % 30;
        for (size_t i = 0; i < length; ++i) text += alphabet[rng() % alphabet.size()];
        AnsiString literal(text);
        LiteralCollapse(literal);
        std::string fast = text;
        translate::CollapseBlanks(fast);
        ASSERT_EQ(AnsiString(fast), literal) << Shown(text);
    }
}

}  // namespace
