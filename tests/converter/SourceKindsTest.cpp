// Every kind the program's open dialog offers is taken, and only when the
// file starts as that kind does: anything else fails as the real converter
// fails, with exit code 1, the error's padding on the console and the error
// in the log.
#include "ConverterProcess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace converter_test {
namespace {

const char* const kKinds[] = {"wav", "w64", "mp1", "mp2", "mp3", "mpa", "ac3", "dts", "dtshd", "dtsma",
                              "dtshr", "aac", "mlp", "flac", "ts", "m2ts", "mkv", "vob", "mpg"};

// The kinds of the open dialog's first filter, read from the main window's layout.
std::set<std::string> dialogKinds()
{
    const std::string layout = readFile(VELMORA_SOURCE_DIR "resources/TFORM1.ui");
    const std::size_t filter = layout.find("<property name=\"Filter\"");
    const std::size_t end = layout.find("</string>", filter);
    const std::string text = layout.substr(filter, end - filter);
    const std::string first = text.substr(0, text.find("|*.*"));
    std::set<std::string> kinds;
    static const std::regex pattern("\\*\\.([a-z0-9]+)");
    for (std::sregex_iterator it(first.begin(), first.end(), pattern), stop; it != stop; ++it)
        kinds.insert((*it)[1]);
    return kinds;
}

TEST(converterSourceKinds, TheDialogsKindsAreTheKindsTaken)
{
    EXPECT_EQ(dialogKinds(), std::set<std::string>(std::begin(kKinds), std::end(kKinds)));
}

struct KindRun {
    RunResult run;
    std::vector<std::string> log;
};

KindRun convert(const std::string& name, const std::string& bytes)
{
    ScratchDir dir;
    writeFile(dir / name, bytes);
    KindRun r{runConverter({dir / name, dir / "out.wav", "-progressnumbers", "-log=" + (dir / "log.txt")}), {}};
    r.log = crlfLines(readFile(dir / "log.txt"));
    EXPECT_EQ(std::filesystem::exists(dir / "out.wav"), r.run.exitCode == 0) << name;
    return r;
}

class converterSourceKind : public testing::TestWithParam<const char*> {};

TEST_P(converterSourceKind, IsConvertedWhenItsContentIsOfThatKind)
{
    const std::string kind = GetParam();
    ASSERT_FALSE(sourceBytes(kind).empty());
    const KindRun r = convert("track." + kind, sourceBytes(kind));
    EXPECT_TRUE(r.run.exited);
    EXPECT_EQ(r.run.exitCode, 0);
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "Done.");
}

TEST_P(converterSourceKind, FailsLikeTheConverterOnOtherContent)
{
    const std::string kind = GetParam();
    const std::string error = "The format of the source file could not be detected.";
    // No audio at all, nothing at all, another kind under this name.
    const std::string other = kind == "flac" ? "ac3" : "flac";
    for (const std::string& bytes : {std::string("not really audio\n"), std::string(), sourceBytes(other)}) {
        SCOPED_TRACE(kind + " holding " + std::to_string(bytes.size()) + " bytes");
        const KindRun r = convert("track." + kind, bytes);
        EXPECT_TRUE(r.run.exited);
        EXPECT_EQ(r.run.exitCode, 1);
        EXPECT_EQ(r.run.output(), std::string(79 - error.size(), ' ') + "\r\n");
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log.back(), error + "  <ERROR>");
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, converterSourceKind, testing::ValuesIn(kKinds),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace converter_test
