// The program run in-process, headless, against plain baselines measured in
// the same run:
//   run_bench idle    processor time while the converter sleeps 10 s
//   run_bench batch   100 short files against a plain posix_spawn loop
//   run_bench output  a 20 MB flood, the pane's append at 1 MB and 10 MB,
//                     and how late a UI timer gets during the flood
//   run_bench loaded  files of real work with a progress number every 1 %,
//                     every core kept busy, against a plain loop under the
//                     same load
//   run_bench longline  4 MB in one line against the same bytes in 80-byte
//                     lines, how late a UI timer gets, and how soon a Cancel
//                     during a long line ends the run
//   run_bench close   the real program, a process of its own, closed during a
//                     run (Yes to its exit) and with none (CloseBench.cpp)
#include "BenchSupport.h"

#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The converter run directly, its output to the file given, waited for. It
// gets a session of its own, as the program starts it (and so, where the
// kernel groups tasks by session, the same share of the processor).
void RunDirectly(const std::vector<std::string>& args, const char* output)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

// A UI timer that should fire every 10 ms while it lives: how late it gets
// is how long the UI thread was kept busy.
class UiLateness {
public:
    UiLateness()
    {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            double now = double(clock_.nsecsElapsed()) / 1e6;
            if (lastMs_ >= 0) worstMs_ = std::max(worstMs_, now - lastMs_ - 10);
            lastMs_ = now;
        });
        clock_.start();
        ticker_.start(10);
    }
    UiLateness(const UiLateness&) = delete;
    UiLateness& operator=(const UiLateness&) = delete;
    double WorstMs() const { return worstMs_; }

private:
    QElapsedTimer clock_;
    QTimer ticker_;
    double worstMs_ = 0, lastMs_ = -1;
};

int Idle()
{
    BenchProgram program;
    program.AddScript("idle.ac3", "sleep 10000");
    double cpu = ProcessCpuSeconds();
    double wall = program.RunToEnd(100, 60000);
    double idleShare = (ProcessCpuSeconds() - cpu) / wall * 100;

    // The baseline: a loop that does nothing but spin, for 1 s.
    cpu = ProcessCpuSeconds();
    double start = WallSeconds();
    volatile unsigned long spins = 0;
    while (WallSeconds() - start < 1.0) spins = spins + 1;
    double spinShare = (ProcessCpuSeconds() - cpu) / (WallSeconds() - start) * 100;

    std::printf("idle: converter sleeping %.2f s, program used %.3f %% of one core (spinning baseline: %.1f %%)\n",
                wall, idleShare, spinShare);
    Summary("idle", "CPU while the converter sleeps 10 s", Fixed(idleShare, 3) + " %", "< 1 %", idleShare < 1);
    Summary("idle", "CPU of a spinning loop (baseline)", Fixed(spinShare, 1) + " %", "", true);
    return 0;
}

int Batch()
{
    constexpr int files = 100, rounds = 5;
    BenchProgram program;
    std::vector<QString> sources;
    for (int i = 0; i < files; ++i)
        sources.push_back(program.AddScript(QString("f%1.ac3").arg(i, 3, 10, QChar('0')), "line x"));
    std::vector<std::vector<std::string>> commands;
    for (const QString& s : sources) commands.push_back(program.ConverterArguments(s));

    std::vector<double> throughProgram, plainLoop;
    program.RunToEnd(1);  // warms the caches, as a second run of a session would find them
    for (int round = 0; round < rounds; ++round) {
        throughProgram.push_back(program.RunToEnd(1));
        double start = WallSeconds();
        for (const auto& args : commands) RunDirectly(args, "/dev/null");
        plainLoop.push_back(WallSeconds() - start);
    }
    const int shown = Form1->Memo1->Text().view().find("x \r\n") != std::string_view::npos;
    double a = Median(throughProgram), b = Median(plainLoop), ratio = a / b;
    std::printf("batch: %d files, median of %d rounds: program %.3f s, plain posix_spawn loop %.3f s, ratio %.3f "
                "(%.2f ms a file more)%s\n",
                files, rounds, a, b, ratio, (a - b) / files * 1000, shown ? "" : " (the pane lacks the output!)");
    Summary("batch", "100 files: program / plain loop", Fixed(a, 3) + " s / " + Fixed(b, 3) + " s = " + Fixed(ratio, 3),
            "<= 1.05", ratio <= 1.05);
    return 0;
}

// Processes of our own that keep every core busy while they live.
class FullLoad {
public:
    FullLoad()
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            pid_t pid = fork();
            if (pid == 0) {
                volatile unsigned long spins = 0;
                for (;;) spins = spins + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~FullLoad()
    {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) {
            int status;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }
    }
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;
    size_t Size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

int Loaded()
{
    constexpr int files = 6, rounds = 5, workMs = 400;
    BenchProgram program;
    std::vector<QString> sources;
    for (int i = 0; i < files; ++i)
        sources.push_back(program.AddScript(QString("w%1.ac3").arg(i, 2, 10, QChar('0')),
                                            QString("work %1").arg(workMs)));
    std::vector<std::vector<std::string>> commands;
    for (const QString& s : sources) commands.push_back(program.ConverterArguments(s));

    std::vector<double> throughProgram, plainLoop;
    bool ended = true;
    {
        FullLoad load;
        std::printf("loaded: %zu busy processes\n", load.Size());
        for (int round = 0; round < rounds; ++round) {
            throughProgram.push_back(program.RunToEnd(10, 120000));
            ended = ended && Worker && Worker->Finished();
            double start = WallSeconds();
            for (const auto& args : commands) RunDirectly(args, "/dev/null");
            plainLoop.push_back(WallSeconds() - start);
        }
    }
    double a = Median(throughProgram), b = Median(plainLoop), ratio = a / b;
    std::printf("loaded: %d files of %d ms work each, every core busy, median of %d rounds: program %.2f s, plain "
                "loop %.2f s, ratio %.3f%s\n",
                files, workMs, rounds, a, b, ratio, ended ? "" : " (a run did not end!)");
    Summary("loaded", "6 files of 0.4 s work, cores busy: program / plain loop",
            Fixed(a, 2) + " s / " + Fixed(b, 2) + " s = " + Fixed(ratio, 3), "<= 1.10", ratio <= 1.10);
    return 0;
}

// 1023 bytes of converter lines, as one read of the pipe brings them.
AnsiString TypicalChunk()
{
    std::string chunk;
    for (int n = 1; chunk.size() < 1023; ++n) {
        char line[96];
        std::snprintf(line, sizeof line, "%08d Writing WAV... process line of a typical converter run%20s\r\n", n, "");
        chunk += line;
    }
    chunk.resize(1023);
    return AnsiString(chunk);
}

// Microseconds one chunk takes on the UI thread: appended, scrolled, painted.
double AppendMicroseconds(int bytesHeld)
{
    TMemo* pane = Form1->Memo1;
    pane->Clear();
    AnsiString chunk = TypicalChunk();
    while (pane->Text().Length() < bytesHeld) pane->AppendText(chunk);
    ScrollToEnd(pane);
    QApplication::processEvents();
    constexpr int appends = 300;
    std::vector<double> each;
    for (int i = 0; i < appends; ++i) {
        QElapsedTimer t;
        t.start();
        AppendText(pane, chunk);
        ScrollToEnd(pane);
        QApplication::processEvents();  // the paint that follows each chunk
        each.push_back(double(t.nsecsElapsed()) / 1000);
    }
    return Median(each);
}

int Output()
{
    constexpr long bytes = 20000000;
    BenchProgram program;
    QString flood = program.AddScript("flood.ac3", QString("flood %1").arg(bytes));

    double run, worstLateMs;
    {
        UiLateness late;
        run = program.RunToEnd(10, 600000);
        worstLateMs = late.WorstMs();
    }
    long held = Form1->Memo1->Text().Length();

    std::vector<std::string> args = program.ConverterArguments(flood);
    double start = WallSeconds();
    RunDirectly(args, "/dev/null");
    double toNull = WallSeconds() - start;
    std::string file = (program.WorkFolder() + "/flood.out").toStdString();
    start = WallSeconds();
    RunDirectly(args, file.c_str());
    double toFile = WallSeconds() - start;

    std::printf("output: 20 MB flood through the program %.2f s (pane holds %ld bytes), stand-in alone to /dev/null "
                "%.3f s, to a file %.3f s: %.1f x the file\n",
                run, held, toNull, toFile, run / toFile);
    std::printf("output: UI timer of 10 ms during the flood: worst %.1f ms late\n", worstLateMs);

    Form1->Memo1->Clear();
    double small = AppendMicroseconds(1 << 20), large = AppendMicroseconds(10 << 20);
    std::printf("output: one 1023-byte chunk to the pane (append, scroll, paint): %.1f us at 1 MB, %.1f us at "
                "10 MB, ratio %.2f\n",
                small, large, large / small);
    Summary("output", "20 MB flood: program / stand-in to /dev/null, to a file",
            Fixed(run, 2) + " s / " + Fixed(toNull, 3) + " s, " + Fixed(toFile, 3) + " s", "", true);
    Summary("output", "UI timer's worst lateness during the flood", Fixed(worstLateMs, 1) + " ms", "< 100 ms",
            worstLateMs < 100);
    Summary("output", "chunk append at 10 MB / at 1 MB",
            Fixed(large, 1) + " us / " + Fixed(small, 1) + " us = " + Fixed(large / small, 2), "<= 1.5",
            large / small <= 1.5);
    return 0;
}

int LongLine()
{
    constexpr long bytes = 4 << 20;
    constexpr int rounds = 3;
    BenchProgram program;
    double worstLateMs = 0;
    long held[2] = {};
    // The same bytes: 78 characters and CR LF a line, or one line without a break.
    auto flood = [&](bool oneLine) {
        program.ClearList();
        program.AddScript(oneLine ? "long.ac3" : "line.ac3", QString("flood %1 %2").arg(bytes).arg(oneLine ? bytes : 78));
        UiLateness late;
        double seconds = program.RunToEnd(5, 900000);
        worstLateMs = std::max(worstLateMs, late.WorstMs());
        held[oneLine] = Form1->Memo1->Text().Length();
        return seconds;
    };
    flood(false);  // warms the caches
    std::vector<double> inLines, inOneLine;
    for (int round = 0; round < rounds; ++round) {
        inLines.push_back(flood(false));
        inOneLine.push_back(flood(true));
    }

    // Cancel pressed, as the user would, once a long line has filled 1 MB of the pane.
    program.ClearList();
    program.AddScript("cancel.ac3", QString("flood %1 %1").arg(64 << 20));
    double pressedAt = 0, endedAt = 0, cancelLateMs = 0;
    {
        UiLateness late;
        program.RunToEnd(2, 900000, [&] {
            if (pressedAt == 0 && Form1->Memo1->Text().Length() >= (1 << 20)) {
                Form1->BStop->Click();
                pressedAt = WallSeconds();
            }
            if (pressedAt != 0 && endedAt == 0 && Worker && Worker->Finished()) endedAt = WallSeconds();
        });
        cancelLateMs = late.WorstMs();
    }
    const double cancel = endedAt - pressedAt;
    const bool cancelled = pressedAt != 0 && endedAt != 0;

    double a = Median(inOneLine), b = Median(inLines), ratio = a / b;
    std::printf("longline: 4 MB through the program, median of %d rounds: one line %.3f s (pane holds %ld bytes), "
                "80-byte lines %.3f s (pane holds %ld bytes), ratio %.2f\n",
                rounds, a, held[1], b, held[0], ratio);
    std::printf("longline: UI timer of 10 ms: worst %.1f ms late during the floods, %.1f ms during the cancelled run\n",
                worstLateMs, cancelLateMs);
    worstLateMs = std::max(worstLateMs, cancelLateMs);
    std::printf("longline: Cancel pressed at 1 MB of a 64 MB line: the run ended %.3f s later%s\n", cancel,
                cancelled ? "" : " (the press or the end never came!)");
    Summary("longline", "4 MB: one line / 80-byte lines",
            Fixed(a, 3) + " s / " + Fixed(b, 3) + " s = " + Fixed(ratio, 2), "<= 1.5", ratio <= 1.5);
    Summary("longline", "UI timer's worst lateness during the floods", Fixed(worstLateMs, 1) + " ms", "< 100 ms",
            worstLateMs < 100);
    Summary("longline", "Cancel during a long line: press to the run's end", Fixed(cancel, 3) + " s", "< 0.5 s",
            cancelled && cancel < 0.5);
    return 0;
}

}  // namespace

int CloseBench(int argc, char** argv);  // CloseBench.cpp

int main(int argc, char** argv)
{
    // the program is started as a child: no window here
    if (argc > 1 && !std::strcmp(argv[1], "close")) return CloseBench(argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const char* which = argc > 1 ? argv[1] : "";
    if (!std::strcmp(which, "idle")) return Idle();
    if (!std::strcmp(which, "batch")) return Batch();
    if (!std::strcmp(which, "output")) return Output();
    if (!std::strcmp(which, "loaded")) return Loaded();
    if (!std::strcmp(which, "longline")) return LongLine();
    std::fprintf(stderr, "usage: run_bench idle|batch|output|loaded|longline|close\n");
    return 2;
}
