// Starting a program with a probe preloaded: the clock the probes stamp
// with, and the environment they are started in.
#pragma once
#include <ctime>
#include <string>
#include <unistd.h>  // environ
#include <vector>

// Nanoseconds of CLOCK_MONOTONIC, as the probes write them.
inline long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// This process's environment, headless and with the probe preloaded; each
// of the probe's settings (NAME=value) replaces one of that name.
inline std::vector<std::string> ProbeEnvironment(const std::string& probe, const std::vector<std::string>& settings)
{
    std::vector<std::string> given = {"LD_PRELOAD=" + probe, "QT_QPA_PLATFORM=offscreen"};
    given.insert(given.end(), settings.begin(), settings.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        bool replaced = false;
        for (const std::string& s : given) replaced = replaced || v.rfind(s.substr(0, s.find('=') + 1), 0) == 0;
        if (!replaced) env.push_back(v);
    }
    env.insert(env.end(), given.begin(), given.end());
    return env;
}
