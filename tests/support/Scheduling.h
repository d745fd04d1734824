// A task's nice value and scheduling class, as /proc shows them.
#pragma once
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

struct Scheduling {
    int nice = -100;
    int policy = -1;
    bool operator==(const Scheduling&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Scheduling& s)
{
    return out << "nice " << s.nice << ", policy " << s.policy;
}

// statPath: /proc/<pid>/stat or /proc/self/task/<tid>/stat.
inline Scheduling SchedulingOf(const std::string& statPath)
{
    std::ifstream file(statPath);
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream fields(stat.substr(close + 2));  // from the third field, the state
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    if (f.size() < 39) return {};
    return {std::stoi(f[19 - 3]), std::stoi(f[41 - 3])};
}
