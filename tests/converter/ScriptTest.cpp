// Script mode: the steps other tests use to stage converter behaviour.
#include "CodePage.h"
#include "ConverterProcess.h"
#include "TestFiles.h"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace converter_test {
namespace {

using namespace std::string_literals;

// Writes the script as the source file "s.ac3" and runs it with out.wav as
// the destination and log.txt as the log.
class ScriptRun {
public:
    // The "#eac3to-script" first line turns the source into a script; the arguments are source,
    // destination, any extras, and the log option last.
    explicit ScriptRun(const std::string& body, std::vector<std::string> extraArgs = {},
                       std::string output = "out.wav")
    {
        writeFile(dir_.path() / "s.ac3", "#eac3to-script\n" + body + "\n");
        args_ = {dir_ / "s.ac3", dir_ / output};
        args_.insert(args_.end(), extraArgs.begin(), extraArgs.end());
        args_.push_back("-log=" + log());
    }

    // Each call spawns a fresh child in the test's own folder, so one ScriptRun can be run several
    // times.
    RunResult run(Stdin input = Stdin::Null) const { return runConverter(args_, {"eac3to.exe", "", input}); }
    const std::vector<std::string>& args() const { return args_; }
    std::string log() const { return dir_ / "log.txt"; }
    const ScratchDir& dir() const { return dir_; }

private:
    ScratchDir dir_;
    std::vector<std::string> args_;
};

struct StepCase {
    const char* name;
    std::string script;
    std::vector<std::string> writes;
    // A case that expects a signal also expects exited to be false and exitCode to be -1.
    int exitCode = 0; // -1 when it must die of `signal`
    int signal = 0;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class converterScriptSteps : public testing::TestWithParam<StepCase> {};

TEST_P(converterScriptSteps, WritesAndEndsAsScripted)
{
    const StepCase& c = GetParam();
    // The temporary ScriptRun keeps its scratch folder until the run has returned.
    const RunResult run = ScriptRun(c.script).run();
    EXPECT_EQ(run.writes, c.writes);
    EXPECT_EQ(run.exited, c.exitCode >= 0);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.signal, c.signal);
}

INSTANTIATE_TEST_SUITE_P(Steps, converterScriptSteps,
    testing::Values(
        StepCase{"WriteDecodesEscapesOnly", R"(write a\0b\xff\x4A\\\q\r\n)", {"a\0b\xff" "J\\\\q\r\n"s}},
        StepCase{"LineIsPaddedInCodePage1251", "line Привет, 世界", {padded("\xCF\xF0\xE8\xE2\xE5\xF2, ??")}},
        StepCase{"ProgressCountsBothWays", "progress analyze 1 3\nprogress process 100 99 1",
                 {"analyze: 1%\r\n", "analyze: 2%\r\n", "analyze: 3%\r\n", "process: 100%\r\n", "process: 99%\r\n"}},
        StepCase{"WorkWritesAProgressNumberEveryPercent", "work 20", [] {
                     // The argument does not set the count: every percent from 1 to 100 is
                     // written.
                     std::vector<std::string> each;
                     for (int n = 1; n <= 100; ++n) each.push_back("process: " + std::to_string(n) + "%\r\n");
                     return each;
                 }()},
        StepCase{"CommentsAndBlankLinesAreSkipped", "\n# write no\n   \nwrite yes", {"yes"}},
        StepCase{"ExitStopsTheScript", "write x\nexit 3\nwrite never", {"x"}, 3},
        StepCase{"ExitCodeIsEightBits", "exit 259", {}, 3},
        StepCase{"ErrorShowsOnlyItsPadding", "error Boom.", {std::string(74, ' ') + "\r\n"}},
        StepCase{"MistakesStopTheScriptBeforeItRuns", "write early\nexit x",
                 {padded("Script error in line 3: \"x\" is not a number")}, 255},
        StepCase{"CrashBySignalName", "write x\ncrash SEGV", {"x"}, -1, SIGSEGV},
        StepCase{"CrashBySignalNumber", "crash 6", {}, -1, SIGABRT},
        StepCase{"CrashByKill", "crash SIGKILL", {}, -1, SIGKILL}),
    [](const auto& info) { return std::string(info.param.name); });

struct LogCase {
    const char* name;
    std::string script;
    std::optional<std::vector<std::string>> lines; // after the rule; nullopt: file untouched
    std::optional<std::string> raw;                // the whole file instead
};

TEST(converterScriptLog, WrittenAtTheEndUnlessScriptedOtherwise)
{
    // "write" never reaches the log, and "error" is logged with the ERROR mark. With nolog, or a
    // crash before the log is written, the old file stays as it was. log-now writes what is logged
    // so far, so only x survives the crash.
    const std::vector<LogCase> cases = {
        {"LinesAndMarks", "line a\nlog b\nlog-error c\nlog-warning d\nerror e\nwrite not logged",
         std::vector<std::string>{"a", "b", "c  <ERROR>", "d  <WARNING>", "e  <ERROR>"}, {}},
        {"ExitWritesIt", "log x\nexit 1\nlog y", std::vector<std::string>{"x"}, {}},
        {"NoLog", "log x\nnolog", {}, {}},
        {"CrashLeavesNone", "log x\ncrash KILL", {}, {}},
        {"LogNowBeforeCrash", "log x\nlog-now\nlog y\ncrash KILL", std::vector<std::string>{"x"}, {}},
        {"RawBytes", R"(log x
log-raw abc\r\n
log-raw \x00\xE9)", {}, "abc\r\n\0\xE9"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun script(c.script);
        // The old log is longer than any new one, so a new log written over its start without
        // truncating would leave a tail that fails the comparison.
        const std::string old = "an older log, longer than any new one\r\n" + std::string(200, '-');
        writeFile(script.log(), old);

        script.run();

        const std::string log = readFile(script.log());
        if (c.raw) {
            EXPECT_EQ(log, *c.raw);
        } else if (!c.lines) {
            EXPECT_EQ(log, old);
        } else {
            const auto lines = crlfLines(log);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], "eac3to v3.27 (Velmora stand-in)");
            // in code page 1251, an argument quoted when it holds a blank
            // (the scratch folder's path may: it is the checkout's)
            std::string commandLine = "command line: \"eac3to.exe\"";
            for (const auto& a : script.args()) {
                const std::string cp = win::Utf8ToAnsi(a);
                // An empty argument is quoted too, so it shows as "".
                commandLine += " " + (cp.empty() || cp.find_first_of(" \t") != std::string::npos ? '"' + cp + '"' : cp);
            }
            EXPECT_EQ(lines[1], commandLine);
            EXPECT_EQ(lines[2], std::string(78, '-'));
            EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), *c.lines);
            EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
        }
    }
}

TEST(converterScriptArgs, EchoedOnePerLineInCodePage1251)
{
    // The arguments test a blank, an empty argument and Cyrillic with quotes; with the executable,
    // the two paths and these three, the Cyrillic one is argv[5].
    ScriptRun script("echo-args", {"two words", "", "Файл \"q\""});
    const RunResult run = script.run();
    std::vector<std::string> expected;
    std::vector<std::string> argv = {"eac3to.exe"};
    for (const auto& a : script.args())
        argv.push_back(win::Utf8ToAnsi(a));
    ASSERT_EQ(argv[5], "\xD4\xE0\xE9\xEB \"q\"");
    for (std::size_t i = 0; i < argv.size(); ++i)
        expected.push_back("arg[" + std::to_string(i) + "]=" + argv[i] + "\r\n");
    EXPECT_EQ(run.writes, expected);
}

TEST(converterScriptStdin, TellsOpenPipeFromEndAndData)
{
    // The same script runs once per stdin mode.
    const std::pair<Stdin, std::string> cases[] = {
        {Stdin::OpenPipe, "stdin: open\r\n"}, {Stdin::Null, "stdin: eof\r\n"}, {Stdin::Data, "stdin: data\r\n"}};
    ScriptRun script("stdin-check");
    for (const auto& [input, answer] : cases)
        EXPECT_EQ(script.run(input).writes, std::vector<std::string>{answer});
}

TEST(converterScriptProcess, HangEndsOnTerminateUnlessIgnored)
{
    for (const bool ignore : {false, true}) {
        SCOPED_TRACE(ignore ? "ignore-term" : "plain");
        ScriptRun script(std::string(ignore ? "ignore-term\n" : "") + "write ready\nhang");
        // Waiting for "ready" makes sure the script has reached hang, with ignore-term already in
        // force, before any signal is sent.
        ConverterProcess process(script.args());
        ASSERT_EQ(process.nextWrite(), "ready");
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::kill(process.pid(), sig);
        // A plain run ends on the first signal it gets, SIGTERM, within the 150 ms.
        EXPECT_EQ(process.stillRunningAfter(150), ignore);
        ::kill(process.pid(), SIGKILL);
        // Without ignore-term the child has already died of SIGTERM, so that stays the signal
        // reported.
        EXPECT_EQ(process.finish().signal, ignore ? SIGKILL : SIGTERM);
    }
}

TEST(converterScriptProcess, OutputEndsApartFromTheProcess)
{
    // The two ends are told apart by their order. The pause between them is
    // long enough that no slow or busy machine closes it: how soon either end
    // comes is no part of this test.
    // A grandchild holds the output open after the converter has gone...
    const RunResult spawned = ScriptRun("spawn-child 3000\nwrite bye").run();
    EXPECT_EQ(spawned.writes, std::vector<std::string>{"bye"});
    EXPECT_EQ(spawned.exitCode, 0);
    // The grandchild keeps the socket open for 3000 ms, so output ends well after the exit.
    EXPECT_LT(spawned.exitAfter, spawned.eofAfter);
    EXPECT_GE(spawned.eofAfter.count(), 3000);

    // ... and a converter can close its output long before it ends.
    const RunResult closed = ScriptRun("write a\nclose-stdout\nsleep 3000\nexit 4").run();
    EXPECT_EQ(closed.writes, std::vector<std::string>{"a"});
    EXPECT_EQ(closed.exitCode, 4);
    // Here the order is reversed: output closes first, then the exit comes after the 3000 ms
    // sleep.
    EXPECT_LT(closed.eofAfter, closed.exitAfter);
    EXPECT_GE(closed.exitAfter.count(), 3000);
}

TEST(converterScriptProcess, AWriterLeftBehindGoesOnUntilItsTimeIsUp)
{
    const RunResult run = ScriptRun("spawn-writer 5 400\nwrite bye").run();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.exitAfter, run.eofAfter);  // the writer holds the output open
    EXPECT_GE(run.eofAfter.count(), 400);
    std::string all = run.output();
    // "bye" is taken out first, because it may land between the writer's lines; what remains must
    // start with the writer's first two lines.
    const size_t bye = all.find("bye");  // the two write at once: anywhere among the lines
    ASSERT_NE(bye, std::string::npos);
    all.erase(bye, 3);
    EXPECT_EQ(all.rfind("left behind 1\r\nleft behind 2\r\n", 0), 0u) << all;
}

TEST(converterScriptLog, ANamedPipeInTheLogsPlace)
{
    ScriptRun script("log-fifo\nexit 1");
    EXPECT_EQ(script.run().exitCode, 1);
    struct stat st;
    // lstat checks the log path itself, so the FIFO is seen as it is and not followed.
    ASSERT_EQ(::lstat(script.log().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(converterScriptProcess, FloodWritesNumberedLinesInBigBlocks)
{
    // 200000 bytes in lines of 100 characters plus CRLF (102 bytes) gives 1960 whole lines and a
    // last line of 80 bytes, 1961 in all. At 65536 bytes per write, three full writes leave 3392
    // bytes for a fourth.
    const RunResult run = ScriptRun("flood 200000 100").run();
    const std::string all = run.output();
    ASSERT_EQ(all.size(), 200000u);
    EXPECT_EQ(run.writes.size(), 4u); // 64 KiB at a time
    const auto lines = crlfLines(all);
    ASSERT_EQ(lines.size(), 200000u / 102 + 1);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 100u) << i;
        // Each line starts with its number, zero-padded to 8 digits and followed by a space, 9
        // characters in all; the rest are capital letters.
        ASSERT_EQ(lines[i].substr(0, 9), std::string(8 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1) + " ");
        ASSERT_EQ(lines[i].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 9), std::string::npos);
    }
    EXPECT_EQ(lines.back().size(), 200000u % 102);
}

TEST(converterScriptOutput, WritesTheDestinationLikeARealRun)
{
    ScriptRun wavs("output", {"-resampleTo44100"}, "o.WAVs");
    EXPECT_EQ(wavs.run().exitCode, 0);
    // A .WAVs destination becomes one file per channel, named o.<channel>.wav.
    for (const char* channel : {"L", "R", "C", "LFE", "SL", "SR"}) {
        const std::string bytes = readFile(wavs.dir() / ("o."s + channel + ".wav"));
        ASSERT_GE(bytes.size(), 44u) << channel;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // The sample rate sits little-endian at byte 24 of the WAV header; 44100 is 0xAC44.
        EXPECT_EQ(bytes.substr(24, 4), "\x44\xAC\x00\x00"s); // 44100 Hz
    }

    ScriptRun unwritable("output\nwrite never", {}, "no/such/folder/o.wav");
    const RunResult run = unwritable.run();
    // A destination in a folder that does not exist makes the run exit with 1 and log the write
    // failure as its last line.
    EXPECT_EQ(run.exitCode, 1);
    const auto log = crlfLines(readFile(unwritable.log()));
    EXPECT_EQ(log.back(), "Writing the destination file failed.  <ERROR>");
}

} // namespace
} // namespace converter_test
