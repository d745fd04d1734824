// The 8-bit string's positions and the library's number reading.
#include "AnsiString.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

// "process: 45%\r\n" has 14 characters and '%' is the 12th: Pos counts from one and gives 0 when
// the text is absent. SubString(13, 10) reaches past the end and gets only the two characters
// left, and a start of 20 gives empty. Delete cuts its count at the end and ignores a start past
// it. LastDelimiter gives the one-based place of the last '/', which is 3 in "/a/b.ac3".
TEST(vclString, PositionsCountFromOne)
{
    AnsiString s("process: 45%\r\n");
    EXPECT_EQ(s.Pos("process:"), 1);
    EXPECT_EQ(s.Pos("%"), 12);
    EXPECT_EQ(s.Pos("absent"), 0);
    EXPECT_EQ(s.SubString(10, 2), AnsiString("45"));
    EXPECT_EQ(s.SubString(13, 10), AnsiString("\r\n"));
    EXPECT_EQ(s.SubString(20, 3), AnsiString(""));
    EXPECT_EQ(AnsiString("abc").Delete(2, 10), AnsiString("a"));
    EXPECT_EQ(AnsiString("abc").Delete(5, 1), AnsiString("abc"));
    EXPECT_EQ(AnsiString("ac").Insert("b", 2), AnsiString("abc"));
    EXPECT_EQ(AnsiString("/a/b.ac3").LastDelimiter("/"), 3);
}

struct NumberCase {
    const char* text;
    bool readable;
    int value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class vclStrToInt : public testing::TestWithParam<NumberCase> {};

TEST_P(vclStrToInt, ReadsAsTheLibraryDoes)
{
    const NumberCase& c = GetParam();
    // No case expects -12345, so a readable case that left value untouched would fail.
    int value = -12345;
    EXPECT_EQ(TryStrToInt(c.text, value), c.readable) << c.text;
    if (c.readable) EXPECT_EQ(value, c.value) << c.text;
    else EXPECT_THROW(StrToInt(c.text), EConvertError);
}

// Hexadecimal wraps into 32 bits: "$FFFFFFFF" reads as -1, and "-$FFFFFFFF" negates that to 1,
// while the decimal "2147483648" is unreadable. Leading blanks are allowed and trailing ones are
// not.
INSTANTIATE_TEST_SUITE_P(Texts, vclStrToInt, testing::Values(
    NumberCase{"45", true, 45}, NumberCase{"  45", true, 45}, NumberCase{"+7", true, 7},
    NumberCase{"-5", true, -5}, NumberCase{"$1F", true, 31}, NumberCase{"0x10", true, 16},
    NumberCase{"X10", true, 16}, NumberCase{"-$10", true, -16}, NumberCase{"2147483647", true, 2147483647},
    NumberCase{"-2147483648", true, -2147483647 - 1}, NumberCase{"$FFFFFFFF", true, -1},
    NumberCase{"$80000000", true, -2147483647 - 1}, NumberCase{"-$80000000", true, -2147483647 - 1},
    NumberCase{"-$7FFFFFFF", true, -2147483647}, NumberCase{"-$FFFFFFFF", true, 1},
    NumberCase{"", false, 0}, NumberCase{" ", false, 0}, NumberCase{"45 ", false, 0},
    NumberCase{"4 5", false, 0}, NumberCase{"4.5", false, 0}, NumberCase{"$", false, 0},
    NumberCase{"2147483648", false, 0}, NumberCase{"abc", false, 0}, NumberCase{"+", false, 0}),
    [](const testing::TestParamInfo<NumberCase>& info) {
        // the text spelt out: letters and digits as they are, signs by name
        std::string name = "Text";
        for (const char* p = info.param.text; *p; ++p) {
            switch (*p) {
            case ' ': name += "Blank"; break;
            case '+': name += "Plus"; break;
            case '-': name += "Minus"; break;
            case '$': name += "Dollar"; break;
            case '.': name += "Dot"; break;
            default: name += *p;
            }
        }
        // Only the empty text leaves the bare prefix, and gtest needs a name that isn't blank.
        return name == "Text" ? "Empty" : name;
    });

}  // namespace
