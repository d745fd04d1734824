// Start-up of the real program against a bare Qt window, both headless and
// both with the same preloaded probe: time from the process's start to its
// first window drawn, and peak memory (ru_maxrss).
#include "ProbeLaunch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// shownMs stays -1 when no drawn window was stamped, and main takes that as a failed run; maxRssKb
// is the child's peak resident memory as wait4 reports it.
struct Start {
    double shownMs = -1;
    long maxRssKb = 0;
};

// Spawns the program with the probe preloaded and told to stamp into out, waits for it, and reads
// back the probe's number. Example: started at 1 000 000 000 ns and a stamp of 1 250 000 000 ns
// give 250 ms.
Start Run(const std::string& program, const std::string& probe, const std::string& out, const char* arg = nullptr)
{
    // Removed first so that a stamp left by an earlier run is not read when this run never draws a
    // window.
    std::remove(out.c_str());
    std::vector<std::string> env = ProbeEnvironment(probe, {"VELMORA_PROBE_OUT=" + out});
    std::vector<char*> envp;
    // envp points into env's strings, so env must stay alive until posix_spawn has used it.
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string name = program, argument = arg ? arg : "";
    // argv ends at the first null, so without arg the program is given only its own name.
    char* argv[] = {name.data(), arg ? argument.data() : nullptr, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Start result;
    pid_t pid = 0;
    // Taken before the spawn, so the time includes exec and the loading of libraries.
    const long long started = MonotonicNs();
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) return result;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    // Retried when a signal interrupts the wait; the usage filled in here is that of this one
    // child.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    result.maxRssKb = usage.ru_maxrss;
    std::ifstream shown(out);
    long long at = 0;
    // An absent or unreadable file leaves shownMs at -1.
    if (shown >> at) result.shownMs = double(at - started) / 1e6;
    return result;
}

// Picks the upper middle for an even count, for example 3 from {1, 2, 3, 4}; it needs at least one
// value.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_bench <program> <bare window> <probe library> [runs]\n");
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 7;
    // The process id in the name keeps two benchmarks running at once from sharing one file.
    const std::string out = "/tmp/velmora-startup-probe-" + std::to_string(getpid());
    std::vector<double> programMs, bareMs, programKb, bareKb, textMs, textKb;
    // These results are thrown away.
    Run(argv[1], argv[3], out);  // each once first, so none pays for a cold disk cache
    Run(argv[2], argv[3], out);
    Run(argv[2], argv[3], out, "text");
    for (int i = 0; i < runs; ++i) {
        // The three starts take turns in each round, so a change in the machine's load touches all
        // of them alike.
        Start p = Run(argv[1], argv[3], out), b = Run(argv[2], argv[3], out), t = Run(argv[2], argv[3], out, "text");
        if (p.shownMs < 0 || b.shownMs < 0 || t.shownMs < 0) {
            std::fprintf(stderr, "a window was never drawn\n");
            std::remove(out.c_str());
            return 1;
        }
        programMs.push_back(p.shownMs);
        bareMs.push_back(b.shownMs);
        programKb.push_back(double(p.maxRssKb));
        bareKb.push_back(double(b.maxRssKb));
        textMs.push_back(t.shownMs);
        textKb.push_back(double(t.maxRssKb));
    }
    std::remove(out.c_str());
    const double pt = Median(programMs), bt = Median(bareMs), pm = Median(programKb) / 1024, bm = Median(bareKb) / 1024;
    std::printf("startup: median of %d: program's window drawn after %.1f ms, bare Qt window after %.1f ms (ratio %.2f)\n",
                runs, pt, bt, pt / bt);
    std::printf("startup: peak memory %.1f MB against %.1f MB (ratio %.2f)\n", pm, bm, pm / bm);
    const double tt = Median(textMs), tm = Median(textKb) / 1024;
    std::printf("startup: a bare window with a label and a button (it loads fonts): %.1f ms, %.1f MB; the program "
                "against it: %.2f, %.2f\n",
                tt, tm, pt / tt, pm / tm);
    auto fixed = [](double v, int d) {
        char s[64];
        std::snprintf(s, sizeof s, "%.*f", d, v);
        return std::string(s);
    };
    // Prints one tab-separated SUMMARY line; with goal false the goal column is empty and the
    // verdict is "-", as for the text window's figures.
    auto row = [](const std::string& figure, const std::string& value, bool met, bool goal = true) {
        std::printf("SUMMARY\tstartup\t%s\t%s\t%s\t%s\n", figure.c_str(), value.c_str(), goal ? "<= 1.5" : "",
                    !goal ? "-" : met ? "met" : "MISSED");
    };
    row("start to window drawn: program / bare Qt window",
        fixed(pt, 1) + " ms / " + fixed(bt, 1) + " ms = " + fixed(pt / bt, 2), pt / bt <= 1.5);
    row("peak memory (ru_maxrss): program / bare Qt window",
        fixed(pm, 1) + " MB / " + fixed(bm, 1) + " MB = " + fixed(pm / bm, 2), pm / bm <= 1.5);
    row("the same against a window with text: time, memory",
        fixed(pt / tt, 2) + ", " + fixed(pm / tm, 2) + " (" + fixed(tt, 1) + " ms, " + fixed(tm, 1) + " MB)", true, false);
    return 0;
}
