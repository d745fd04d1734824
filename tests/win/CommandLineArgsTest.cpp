/*
 * Checks the layer's command-line handling against the C runtime's rules. SplitCommandLine cuts on
 * blanks and tabs and applies the backslash and quote rules. QuoteArgument wraps an argument so
 * that splitting gives it back unchanged. A real child started from such a line must receive
 * exactly those arguments, converted from 8-bit to UTF-8.
 */
#include "ChildProcesses.h"

#include <gtest/gtest.h>
#include <random>

using Args = std::vector<std::string>;

// Backslashes are special only before a quote. An even count gives half as many plus a grouping
// quote, and an odd count gives half as many plus a literal quote; three and a quote, for
// instance, give one backslash and a quote. A doubled quote inside quotes gives one quote and
// stays quoted, while outside it is an empty group.
TEST(winCommandLine, SplitsAsTheCRuntime)
{
    const struct {
        std::string line;
        Args args;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog a b", {"prog", "a", "b"}},
        {"  prog \t a\t\tb  ", {"prog", "a", "b"}},
        {"prog a\nb", {"prog", "a\nb"}},  // only blanks and tabs separate
        {"\"C:\\Program Files\\eac3to.exe\" -test", {"C:\\Program Files\\eac3to.exe", "-test"}},
        // the program is read like every argument: a quote in its name comes escaped
        {"\"/opt/p\\\" q/eac3to.exe\" next", {"/opt/p\" q/eac3to.exe", "next"}},
        {"\"a\"b\"c d\" e", {"abc d", "e"}},
        {"\"\" a", {"", "a"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"p \"\" x \"\"", {"p", "", "x", ""}},
        {"p \"unterminated  x", {"p", "unterminated  x"}},
        {"p a\\\\b c\\", {"p", "a\\\\b", "c\\"}},      // backslashes not before a quote
        {"p a\\\"b", {"p", "a\"b"}},                    // 1 + quote: literal quote
        {"p a\\\\\"b c\"", {"p", "a\\b c"}},            // 2 + quote: one, and the quote groups
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},              // 3 + quote: one and a literal quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},           // 2 + closing quote
        {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},         // "" within quotes, quotes go on
        {"p \"\"\"\"", {"p", "\""}},
        {"p a\"\"b", {"p", "ab"}},                      // "" outside quotes: empty group
        {"p \xCF\xF0\xE8\xE2\xB3\xF2 \"\xF4\xE0\xE9\xEB \xB9\"", {"p", "\xCF\xF0\xE8\xE2\xB3\xF2", "\xF4\xE0\xE9\xEB \xB9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(win::SplitCommandLine(c.line), c.args) << "line: [" << c.line << "]";
}

TEST(winCommandLine, OrdinaryNamesAreOnlyEnclosed)
{
    // Names with no quote and no backslash before the end are only enclosed in quotes, the empty
    // name included; the backslashes in "a\b\c" precede no quote.
    for (std::string name : {"film.mkv", "-progressnumbers", "C:\\Program Files\\eac3to\\eac3to.exe",
                             "/home/user/my films/a b.mkv", "\xCF\xF0\xE8\xE2\xB3\xF2.mkv", "a\\b\\c", ""})
        EXPECT_EQ(win::QuoteArgument(name), "\"" + name + "\"");
}

TEST(winCommandLine, QuotedArgumentsSplitBackUnchanged)
{
    Args args = {"two words", "a\"quote", "\"", "\"\"", "back\\slash", "trailing\\", "trailing\\\\",
                 "\\", "\\\"", "a\\\\\"b", "-y", "--name=x", "\t", "tab\there", "",
                 "\xCF\xF0\xE8\xE2\xB3\xF2 \xF1\xE2\xB3\xF2", "\"starts", "ends\"", "mid \" dle\\"};
    std::string line = "\"prog\"";
    for (const auto& arg : args) line += " " + win::QuoteArgument(arg);
    Args expected = {"prog"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(win::SplitCommandLine(line), expected) << line;
    // and as the program
    for (const auto& program : args) EXPECT_EQ(win::SplitCommandLine(win::QuoteArgument(program) + " x"), (Args{program, "x"}));

    // and every short mix of the characters that matter
    std::mt19937 random(1251);
    const char alphabet[] = {'a', ' ', '\t', '"', '\\', '\xE9'};
    // Three thousand strings of up to eight characters, drawn from the ones that change splitting.
    // The fixed seed makes a failing string come back on every run.
    for (int round = 0; round < 3000; ++round) {
        std::string arg(random() % 9, 'a');
        for (char& c : arg) c = alphabet[random() % sizeof alphabet];
        Args split = win::SplitCommandLine("p " + win::QuoteArgument(arg) + " end");
        ASSERT_EQ(split, (Args{"p", arg, "end"})) << "[" << arg << "] quoted " << win::QuoteArgument(arg);
    }
}

TEST(winCommandLine, ChildReceivesExactlyTheArguments)
{
    // 8-bit arguments arrive converted to the native UTF-8
    Args args = {"two words", "a\"quote", "trailing\\", "", "-y", "\xCF\xF0\xE8\xE2\xB3\xF2 \xB9 1",
                 "$HOME", "*", "`true`;|&>x"};
    std::string line = TestChild("args");
    for (const auto& arg : args) line += " " + win::QuoteArgument(arg);
    Child child = StartChild(line);
    ASSERT_TRUE(child.process);
    std::string expected;
    // The test expects each argument in UTF-8 followed by a zero byte. Shell characters such as
    // "$HOME", "*" and backquotes must arrive literal, since no shell reads the line.
    for (const auto& arg : args) expected += win::AnsiToUtf8(arg) + '\0';
    EXPECT_EQ(ReadToEnd(child.output.Get()), expected);
}
