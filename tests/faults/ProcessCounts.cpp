/*
 * Reads /proc to measure this process and to find others. Now counts this process's descriptors,
 * pipes, threads, children, zombies and resident memory. ProcessesWithEnvironment finds processes
 * whose environment holds a name=value entry, and LiveProcessesInGroup lists a group's members
 * that have not ended. KillProcessesWithEnvironment takes the first function's list and checks
 * each process again through a pidfd before it signals. The helpers walk a folder's entries, read
 * whole files and parse a stat line.
 */
#include "ProcessCounts.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

template <class F>
void ForEachEntry(const char* folder, F f)
{
    DIR* dir = opendir(folder);
    if (!dir) return;
    // Skipping names that begin with '.' drops "." and "..".
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') f(std::string(e->d_name));
    closedir(dir);
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A process's state, parent and process group, from its stat line; false
// when it is gone.
bool ReadStat(const std::string& pid, char& state, pid_t& parent, pid_t& group)
{
    std::string stat = ReadAll("/proc/" + pid + "/stat");
    size_t close = stat.rfind(')');  // the name may hold blanks and brackets
    // A process that is gone gives an empty read, which holds no ')'.
    if (close == std::string::npos) return false;
    // The +2 steps past the ')' and the blank after it, so the stream starts at the state; "42 (a
    // b) S 1 40 ..." gives state 'S', parent 1, group 40.
    std::istringstream rest(stat.substr(close + 2));
    rest >> state >> parent >> group;
    return true;
}

// Every process's id, state, parent and process group.
template <class F>
void ForEachProcess(F f)
{
    ForEachEntry("/proc", [&](const std::string& pid) {
        // Only names made entirely of digits are processes; entries like "self" are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos) return;
        char state = 0;
        pid_t parent = 0, group = 0;
        if (ReadStat(pid, state, parent, group)) f(pid_t(std::stol(pid)), state, parent, group);
    });
}

bool HasEnvironment(pid_t pid, const std::string& entry)
{
    std::istringstream vars(ReadAll("/proc/" + std::to_string(pid) + "/environ"));
    // Entries are split at zero bytes and must equal name=value whole, so a longer value with the
    // same start does not match.
    for (std::string var; std::getline(vars, var, '\0');)
        if (var == entry) return true;
    return false;
}

pid_t GroupOf(pid_t pid)
{
    char state = 0;
    pid_t parent = 0, group = 0;
    // A process that is gone yields 0, which never equals a nonzero group.
    return ReadStat(std::to_string(pid), state, parent, group) ? group : 0;
}

}  // namespace

ProcessCounts ProcessCounts::Now()
{
    ProcessCounts c;
    ForEachEntry("/proc/self/fd", [&](const std::string& fd) {
        ++c.descriptors;
        char target[256];
        // readlink does not add a terminator, so only the n bytes it returned are used.
        ssize_t n = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, size_t(n)).rfind("pipe:", 0) == 0) ++c.pipes;
    });
    --c.descriptors;  // the one opendir holds
    ForEachEntry("/proc/self/task", [&](const std::string& task) {
        ++c.threads;
        // The comm file ends with a line break, so the match includes it.
        if (ReadAll("/proc/self/task/" + task + "/comm") == "Thread (pooled)\n") ++c.pooled;
    });
    const pid_t self = getpid();
    ForEachProcess([&](pid_t, char state, pid_t parent, pid_t) {
        if (parent != self) return;
        ++c.children;
        if (state == 'Z') ++c.zombies;
    });
    std::istringstream status(ReadAll("/proc/self/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) c.rssKb = std::stol(line.substr(6));
    return c;
}

std::string ProcessCounts::Describe() const
{
    std::ostringstream s;
    s << "pipes " << pipes << ", children " << children << " (zombies " << zombies << "), threads " << threads
      << " (Qt's pool " << pooled << "), descriptors " << descriptors << ", VmRSS " << rssKb << " kB";
    return s.str();
}

std::vector<pid_t> ProcessesWithEnvironment(const std::string& name, const std::string& value)
{
    std::vector<pid_t> found;
    const std::string entry = name + "=" + value;
    ForEachEntry("/proc", [&](const std::string& pid) {
        if (pid.find_first_not_of("0123456789") != std::string::npos) return;
        const pid_t id = pid_t(std::stol(pid));
        if (HasEnvironment(id, entry)) found.push_back(id);
    });
    return found;
}

void KillProcessesWithEnvironment(const std::string& name, const std::string& value, pid_t group)
{
    const std::string entry = name + "=" + value;
    for (pid_t pid : ProcessesWithEnvironment(name, value)) {
        // The pidfd is opened before the checks below, so the signal can only reach the process
        // that was checked.
        const int pidfd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd < 0) continue;  // gone already
        // the process the pidfd holds is the one looked at now, or it has
        // ended, and then the signal reaches no one
        if (HasEnvironment(pid, entry) && (group == 0 || GroupOf(pid) == group))
            ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
        ::close(pidfd);
    }
}

std::vector<pid_t> LiveProcessesInGroup(pid_t group)
{
    std::vector<pid_t> found;
    ForEachProcess([&](pid_t pid, char state, pid_t, pid_t processGroup) {
        // Zombies ('Z') and dead processes ('X') have ended and are left out.
        if (processGroup == group && state != 'Z' && state != 'X') found.push_back(pid);
    });
    return found;
}
