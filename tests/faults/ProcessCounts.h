// What a run may leave behind in this process: pipes, children, zombies,
// threads, descriptors, memory; read from /proc.
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessCounts {
    int pipes = 0;     // descriptors of ours that are pipes
    int children = 0;  // processes whose parent we are, zombies included
    int zombies = 0;   // of those, ended and not reaped
    int threads = 0;
    // Qt's painting pool: up to one thread per core, each with its own event
    // descriptor, ended when idle; Qt's, not a run's
    int pooled = 0;
    int descriptors = 0;
    long rssKb = 0;
    int OwnThreads() const { return threads - pooled; }
    int OwnDescriptors() const { return descriptors - pooled; }
    static ProcessCounts Now();
    std::string Describe() const;
};

// Processes anywhere whose environment holds name=value (grandchildren,
// reparented away from us, still inherit it).
std::vector<pid_t> ProcessesWithEnvironment(const std::string& name, const std::string& value);

// Processes of that process group that have not ended (zombies left out).
std::vector<pid_t> LiveProcessesInGroup(pid_t group);

// Kills each process that still carries name=value in its environment (and,
// when `group` is given, still belongs to that process group). Each is
// signalled through a pidfd opened before it is looked at again, so a
// process that has ended since, or another that took its id, is never hit.
void KillProcessesWithEnvironment(const std::string& name, const std::string& value, pid_t group = 0);
