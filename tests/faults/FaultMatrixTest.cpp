// Converter faults, each run end to end through the worker with a second
// file after it: the program goes on, gives the window back, keeps what was
// written before the fault and leaves no child, zombie or pipe behind.
#include "ProcessCounts.h"
#include "RunFixture.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

enum class Setup { None, NoLog, LogIsFolder, RunLogIsFolder, NoOutputFolder };
enum class End { Itself, KilledFromOutside, Skipped };

struct Fault {
    const char* name;
    std::string steps;
    std::vector<std::string> kept;  // 8-bit texts the pane must hold afterwards
    bool failureReport = false;     // the file is reported failed, with the converter's log
    Setup setup = Setup::None;
    End end = End::Itself;
    int readyAt = 0;                // the bar's position at which the converter is ended
    bool leavesGrandchild = false;
    int timeoutMs = 0;              // the run's hang guard; 0: the fixture's
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

// Children inherit it, grandchildren too: it finds what our runs started.
constexpr const char* Marker = "VELMORA_FAULT_RUN";
// Lines are checked without their padding: a chunk edge in a run of blanks
// leaves two of them.
const std::string Before = "before the fault";
const std::string Next = "next file";
const std::string Dashes(78, '-');

std::string FloodLine(int n)
{
    char number[16];
    std::snprintf(number, sizeof number, "%08d ", n);
    std::string line = number;
    while (line.size() < 79) line += char('A' + (line.size() - 9) % 26);
    return line + "\r\n";
}

std::string Repeated(const std::string& step, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += step;
    return s;
}

// A log of 2 MB: 20,000 lines of 100 bytes.
const std::string HugeLog = Repeated("log-raw " + std::string(98, 'L') + "\\r\\n\n", 19999) + "log-raw last log line\\r\\n";

class FaultMatrix : public RunTest, public testing::WithParamInterface<Fault> {
protected:
    static void SetUpTestSuite() { setenv(Marker, std::to_string(getpid()).c_str(), 1); }

    std::string PaneBytes() const { return Form1->Memo1->Text().str(); }
    int CountOf(const std::string& text) const
    {
        int n = 0;
        const std::string pane = PaneBytes();
        for (size_t at = pane.find(text); at != std::string::npos; at = pane.find(text, at + 1)) ++n;
        return n;
    }
};

TEST_P(FaultMatrix, RunGoesOnAndLeavesNothingBehind)
{
    const Fault& f = GetParam();
    switch (f.setup) {
    case Setup::None: break;
    case Setup::NoLog: QFile::remove(programFolder + "log.txt"); break;
    case Setup::LogIsFolder: ASSERT_TRUE(QDir().mkdir(programFolder + "log.txt")); break;
    // a folder in the file's place: not writable even for root
    case Setup::RunLogIsFolder: ASSERT_TRUE(QDir().mkdir(programFolder + "Velmora-log.txt")); break;
    case Setup::NoOutputFolder: Form1->Edit1->SetText(AnsiString::FromQString(workDir.path() + "/missing/")); break;
    }
    AddScript("fault.ac3", QString::fromStdString(f.steps));
    AddScript("next.ac3", "line next file");
    const ProcessCounts before = ProcessCounts::Now();

    Start();
    ASSERT_NE(Worker, nullptr);
    // A converter that is ended, from outside or by a skip, first gets as far as readyAt.
    ASSERT_TRUE(f.end == End::Itself ||
                WaitUntil([&] { return Form1->ProgressBar1->Position() == f.readyAt && Worker->ProcessId() != 0; }));
    // ended from outside, its exit code stays STILL_ACTIVE
    EXPECT_EQ(f.end == End::KilledFromOutside && KillProcessById(Worker->ProcessId()), f.end == End::KilledFromOutside);
    if (f.end == End::Skipped) Form1->Button4->Click();
    ASSERT_TRUE(WaitUntil([] { return Worker->Finished(); }, f.timeoutMs ? f.timeoutMs : HangGuardMs)) << "the run did not end";
    Pump();

    ExpectWindowGivenBack();
    EXPECT_TRUE(boxes.empty());
    const std::string pane = PaneBytes();
    for (const std::string& text : f.kept) EXPECT_NE(pane.find(text), std::string::npos) << text;
    EXPECT_EQ(CountOf(A("[УВАГА] Обробка файлу - ").str()), 2);
    EXPECT_EQ(CountOf(A("[ПОМИЛКА] Помилка при обробці файлу").str()), f.failureReport ? 1 : 0);
    EXPECT_EQ(CountOf(A("[УВАГА] Обробку файлу було скасовано користувачем.").str()), f.end == End::Skipped ? 1 : 0);
    EXPECT_GT(pane.find(Next), pane.rfind(A("[УВАГА] Обробка файлу - ").str())) << "the second file did not run";

    // A grandchild that sleeps outlives the run: the run did not wait for the
    // pipe's end. One that writes ends once the run has closed its read end
    // (at its next write, so give it a moment; it would live on far longer).
    std::vector<pid_t> grandchildren;
    WaitUntil([&] {
        grandchildren = ProcessesWithEnvironment(Marker, std::to_string(getpid()));
        return grandchildren.empty() == !f.leavesGrandchild;
    });
    EXPECT_EQ(grandchildren.empty(), !f.leavesGrandchild);
    KillProcessesWithEnvironment(Marker, std::to_string(getpid()));

    // A child ended by a kill is reaped on a thread of the layer: give it a moment.
    ProcessCounts after;
    WaitUntil([&] {
        after = ProcessCounts::Now();
        return after.pipes <= before.pipes && after.children <= before.children;
    });
    EXPECT_EQ(after.pipes, before.pipes) << after.Describe();
    EXPECT_EQ(after.children, before.children) << after.Describe();
    EXPECT_EQ(after.zombies, 0) << after.Describe();
}

INSTANTIATE_TEST_SUITE_P(Converter, FaultMatrix, testing::Values(
    Fault{"CrashOnASignal", "line before the fault\nprogress process 10 20\ncrash SEGV", {Before, Next}, true},
    Fault{"ExitCode1", "line before the fault\nerror it went wrong\nexit 1", {Before, Next}, true},
    Fault{"ExitCode259", "line before the fault\nprogress process 35 40\nhang", {Before, Next}, true,
          Setup::None, End::KilledFromOutside, 40},
    Fault{"NoOutputAtAll", "", {Next}},
    Fault{"NoLineEnds", "line before the fault\nwrite no line end\nsleep 50\nwrite still none\nexit 0",
          {Before, "no line end", "still none"}},
    Fault{"AZeroByte", "line before the fault\nwrite zero\\0byte\\r\\n", {Before, "zero"}},
    Fault{"BytesCodePage1251Lacks", "line before the fault\nwrite bad \\x98 byte\\r\\n\nline after it",
          {Before, "bad \x98 byte\r\n", "after it"}},
    Fault{"TwentyMegabytes", "line before the fault\nflood 20000000\nline after the flood",
          // under ThreadSanitizer with every core busy the nice-19 worker takes some 12 minutes over it
          {Before, FloodLine(1), FloodLine(246913), "after the flood"}, false, Setup::None, End::Itself, 0, false,
          2700000},
    Fault{"LogMissing", "line before the fault\nnolog\nexit 1",
          {Before, A("[ПОМИЛКА] Не вдалося прочитати лог eac3to: ").str()}, true, Setup::NoLog},
    Fault{"LogEmpty", "line before the fault\nlog-raw\nexit 1", {Before, A("Оригінальний лог eac3to:\r\n").str() + Dashes + "\r\n" + Dashes + "\r\n\r\n"},
          true},
    Fault{"LogHuge", "line before the fault\n" + HugeLog + "\nexit 1", {Before, "last log line\r\n"}, true},
    Fault{"LogUnreadable", "line before the fault\nexit 1",
          {Before, A("[ПОМИЛКА] Не вдалося прочитати лог eac3to: ").str()}, true, Setup::LogIsFolder},
    Fault{"LogIsANamedPipe", "line before the fault\nlog-fifo\nexit 1",
          {Before, A("[ПОМИЛКА] Не вдалося прочитати лог eac3to: ").str()}, true},
    Fault{"IgnoresItsEnd", "line before the fault\nignore-term\nprogress process 25 30\nhang", {Before, Next}, false,
          Setup::None, End::Skipped, 30},
    Fault{"StartsAChildOfItsOwn", "line before the fault\nspawn-child 30000\nline parent done\nexit 0",
          {Before, "parent done"}, false, Setup::None, End::Itself, 0, true},
    Fault{"LeavesAWriterBehind",
          "line before the fault\nspawn-writer 20 " + std::to_string(RunTest::LeftBehindLifeMs) + "\nline parent done\nexit 0",
          {Before, "parent done"}},
    Fault{"ProgramFolderNotWritable", "line before the fault\nexit 0", {Before}, false, Setup::RunLogIsFolder},
    Fault{"OutputFolderMissing", "line before the fault\noutput", {Before}, true, Setup::NoOutputFolder}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
