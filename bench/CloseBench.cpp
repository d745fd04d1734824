// run_bench close: the real program, a process of its own with the close
// probe preloaded, closed as the user closes it: during a run whose converter
// hangs, during a flood, and with no run at all (no question then). The time
// runs from Yes (from the close itself with no run) to the program's exit,
// seen here as its parent. This process takes in whatever the program leaves
// orphaned, so a converter that outlives a close is found and ended.
#include "BenchSupport.h"
#include "ProbeLaunch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct ProcessState {
    pid_t pid;
    pid_t parent;
    char state;
};

// Every process /proc shows, with its parent and state.
std::vector<ProcessState> Processes()
{
    std::vector<ProcessState> all;
    DIR* proc = opendir("/proc");
    if (!proc) return all;
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (*end || pid <= 0) continue;
        const std::string stat = Slurp("/proc/" + std::string(e->d_name) + "/stat");
        const size_t close = stat.rfind(')');  // the name may hold anything
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            all.push_back({pid_t(pid), pid_t(parent), state});
    }
    closedir(proc);
    return all;
}

// Children of the parent that have not ended.
std::vector<pid_t> LiveChildren(pid_t parent)
{
    std::vector<pid_t> children;
    for (const ProcessState& p : Processes())
        if (p.parent == parent && p.state != 'Z' && p.state != 'X') children.push_back(p.pid);
    return children;
}

long long BytesWritten(pid_t pid)
{
    std::istringstream io(Slurp("/proc/" + std::to_string(pid) + "/io"));
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

bool WaitFor(double seconds, const std::function<bool()>& condition)
{
    const double until = WallSeconds() + seconds;
    while (!condition()) {
        if (WallSeconds() > until) return false;
        usleep(2000);
    }
    return true;
}

enum class Situation { NoRun, Hanging, Flood };

struct Folders {
    fs::path root, program, source[3];
};

struct Close {
    std::string failure;   // empty when the close went as a user's would
    double seconds = 0;    // Yes (or the close, with no run) to the exit
    double questionMs = 0; // the close to Yes: the question's coming up
    double loopMs = 0;     // Yes to the end of the event loop
    size_t leftBehind = 0; // processes of the run alive after the program
};

// The lines the probe wrote: the stamp of the first that starts with word.
class ProbeLines {
public:
    explicit ProbeLines(int fd) : fd_(fd) {}

    // Waits up to the seconds given for the line; -1 if it never came.
    long long Await(const std::string& word, double seconds)
    {
        const double until = WallSeconds() + seconds;
        for (;;) {
            for (const std::string& line : lines_)
                if (line.rfind(word + " ", 0) == 0) return std::atoll(line.c_str() + word.size() + 1);
            const int left = int((until - WallSeconds()) * 1000);
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return -1;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return -1;
            pending_.append(buffer, size_t(n));
            for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
                lines_.push_back(pending_.substr(0, end));
        }
    }

    // A line the close must not bring (another box, a drop refused).
    std::string Unexpected() const
    {
        for (const std::string& line : lines_)
            if (line.rfind("box ", 0) == 0 || line.rfind("refused ", 0) == 0) return line;
        return "";
    }

private:
    int fd_;
    std::string pending_;
    std::vector<std::string> lines_;
};

// A descriptor at 10 or above, so that placing it at 3 or 4 in the child
// never overwrites the other.
int High(int fd)
{
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return high;
}

Close CloseOnce(const Folders& folders, const std::string& probe, Situation situation)
{
    Close result;
    int toProbe[2], fromProbe[2];
    if (pipe2(toProbe, O_CLOEXEC) || pipe2(fromProbe, O_CLOEXEC)) return {"no pipe"};
    for (int* fd : {&toProbe[0], &toProbe[1], &fromProbe[0], &fromProbe[1]}) *fd = High(*fd);

    const std::string source = situation == Situation::NoRun ? "" : folders.source[int(situation)].string();
    std::vector<std::string> env =
        ProbeEnvironment(probe, {"VELMORA_CLOSE_IN=3", "VELMORA_CLOSE_OUT=4", "VELMORA_CLOSE_SOURCE=" + source});
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = (folders.program / "velmora").string();
    char* argv[] = {program.data(), nullptr};
    const std::string output = (folders.root / "program-output.txt").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_adddup2(&actions, toProbe[0], 3);
    posix_spawn_file_actions_adddup2(&actions, fromProbe[1], 4);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toProbe[0]);
    close(fromProbe[1]);
    if (spawned != 0) {
        close(toProbe[1]);
        close(fromProbe[0]);
        return {"the program did not start"};
    }
    const int exited = int(syscall(SYS_pidfd_open, pid, 0));  // readable once it has ended
    ProbeLines lines(fromProbe[0]);

    constexpr double guard = 60;  // a hang guard, never reached by a close that works
    auto drive = [&]() -> std::string {
        if (lines.Await("shown", guard) < 0) return "the window was never drawn";
        if (situation != Situation::NoRun) {
            if (lines.Await("started", guard) < 0) return "Start was never pressed: " + lines.Unexpected();
            // the converter has written its line and hangs, or has flooded 2 MB into the pipe
            const long long bytes = situation == Situation::Flood ? 2000000 : 81;
            auto converting = [&] {
                for (pid_t child : LiveChildren(pid))
                    if (BytesWritten(child) >= bytes) return true;
                return false;
            };
            if (!WaitFor(guard, converting)) return "the converter never wrote its first bytes";
        }
        if (write(toProbe[1], "c", 1) != 1) return "the probe was not told to close";
        const long long closed = lines.Await("close", guard);
        if (closed < 0) return "the window was never closed";
        long long from = closed;
        if (situation != Situation::NoRun) {
            from = lines.Await("yes", guard);
            if (from < 0) return "the close question never came: " + lines.Unexpected();
            result.questionMs = double(from - closed) / 1e6;
        }
        pollfd p{exited, POLLIN, 0};
        if (poll(&p, 1, int(guard * 1000)) != 1) return "the program did not end";
        result.seconds = double(MonotonicNs() - from) / 1e9;
        const long long quit = lines.Await("quit", guard);
        if (quit < 0) return "the event loop never ended";
        result.loopMs = double(quit - from) / 1e6;
        return lines.Unexpected();
    };
    result.failure = drive();
    if (!result.failure.empty()) kill(pid, SIGKILL);  // still our unreaped child
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (result.failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.failure = "the program ended with status " + std::to_string(status);
    close(exited);
    close(toProbe[1]);
    close(fromProbe[0]);

    // What the program left orphaned is ours now; a converter it killed may
    // still be on its way out.
    auto reap = [] {
        while (waitpid(-1, nullptr, WNOHANG) > 0) {}
    };
    WaitFor(2, [&] {
        reap();
        return LiveChildren(getpid()).empty();
    });
    const std::vector<pid_t> left = LiveChildren(getpid());
    result.leftBehind = left.size();
    for (pid_t child : left) kill(child, SIGKILL);  // unreaped: still ours
    for (pid_t child : left) waitpid(child, nullptr, 0);
    reap();
    if (!result.failure.empty()) std::fprintf(stderr, "close: the program's output:\n%s\n", Slurp(output).c_str());
    return result;
}

struct Figures {
    double median, worst;
};

Figures Of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

std::string Label(Situation s)
{
    switch (s) {
    case Situation::NoRun: return "no run";
    case Situation::Hanging: return "converter hanging";
    case Situation::Flood: return "during a flood";
    }
    return "";
}

}  // namespace

int CloseBench(int argc, char** argv)
{
    const std::string probe = argc > 2 ? argv[2] : CLOSE_PROBE;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("close: PR_SET_CHILD_SUBREAPER");
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-close-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("close: mkdtemp");
        return 1;
    }
    // The program in a folder of its own (its run log goes there), the
    // stand-in converter beside it, and its two sources.
    Folders folders;
    folders.root = pattern;
    try {
        folders.program = folders.root / "program";
        fs::create_directories(folders.program / "eac3to");
        fs::copy_file(fs::path(VELMORA_PROGRAM_DIR) / "velmora", folders.program / "velmora");
        fs::create_symlink(fs::path(VELMORA_PROGRAM_DIR) / "eac3to" / "eac3to.exe",
                           folders.program / "eac3to" / "eac3to.exe");
        fs::create_directories(folders.root / "in");
        folders.source[int(Situation::Hanging)] = folders.root / "in" / "hanging.ac3";
        folders.source[int(Situation::Flood)] = folders.root / "in" / "flood.ac3";
        std::ofstream(folders.source[int(Situation::Hanging)])
            << "#eac3to-script\nline Decoding with libav/ffmpeg...\nhang\n";
        std::ofstream(folders.source[int(Situation::Flood)]) << "#eac3to-script\nflood 4000000000\nhang\n";
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "close: %s\n", e.what());
        fs::remove_all(folders.root);
        return 1;
    }

    const Situation situations[] = {Situation::NoRun, Situation::Hanging, Situation::Flood};
    std::vector<double> seconds[3], questionMs[3], loopMs[3];
    size_t leftBehind = 0;
    std::string failure;
    for (int round = -1; round < rounds && failure.empty(); ++round) {  // round -1 warms the disk cache
        for (Situation s : situations) {
            const Close c = CloseOnce(folders, probe, s);
            leftBehind += c.leftBehind;
            if (c.leftBehind)
                std::printf("close: %s: %zu processes outlived the program\n", Label(s).c_str(), c.leftBehind);
            if (!c.failure.empty()) {
                failure = Label(s) + ": " + c.failure;
                break;
            }
            if (round < 0) continue;
            seconds[int(s)].push_back(c.seconds);
            questionMs[int(s)].push_back(c.questionMs);
            loopMs[int(s)].push_back(c.loopMs);
        }
    }
    fs::remove_all(folders.root);
    if (!failure.empty()) {
        std::fprintf(stderr, "close: %s\n", failure.c_str());
        return 1;
    }

    double load[3] = {};
    std::sscanf(Slurp("/proc/loadavg").c_str(), "%lf %lf %lf", &load[0], &load[1], &load[2]);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const Figures none = Of(seconds[0]), hanging = Of(seconds[1]), flood = Of(seconds[2]);
    for (Situation s : {Situation::Hanging, Situation::Flood}) {
        const Figures f = Of(seconds[int(s)]), q = Of(questionMs[int(s)]), l = Of(loopMs[int(s)]);
        std::printf("close: %s, %d closes: Yes to the program's exit median %.3f s, worst %.3f s; of it, Yes to "
                    "the event loop's end: median %.1f ms (the close to the question's Yes: median %.1f ms)\n",
                    Label(s).c_str(), rounds, f.median, f.worst, l.median, q.median);
    }
    std::printf("close: no run, %d closes: the close to the program's exit median %.3f s, worst %.3f s; of it, to "
                "the event loop's end: median %.1f ms\n",
                rounds, none.median, none.worst, Of(loopMs[0]).median);
    std::printf("close: against no run (medians): converter hanging %.2f, during a flood %.2f\n",
                hanging.median / none.median, flood.median / none.median);
    std::printf("close: %ld cores, load average %.1f; processes of a run left after the closes: %zu\n", cores,
                load[0], leftBehind);
    auto row = [&](Situation s, const Figures& f) {
        Summary("close", "Yes to exit, " + Label(s) + ": median, worst of " + std::to_string(rounds),
                Fixed(f.median, 3) + " s, " + Fixed(f.worst, 3) + " s (" + Fixed(f.median / none.median, 2) +
                    " x no run)",
                "< 0.5 s", f.worst < 0.5);
    };
    row(Situation::Hanging, hanging);
    row(Situation::Flood, flood);
    Summary("close", "close to exit, no run (baseline): median, worst",
            Fixed(none.median, 3) + " s, " + Fixed(none.worst, 3) + " s", "", true);
    Summary("close", "processes of a run left after the closes", std::to_string(leftBehind), "0", leftBehind == 0);
    return 0;
}
