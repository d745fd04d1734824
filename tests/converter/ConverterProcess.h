#pragma once
// Runs the built stand-in converter as a child. Its stdout and stderr go to
// one SOCK_SEQPACKET socket, so every write() it makes arrives as a record
// of its own and the tests can tell exactly how it wrote.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace converter_test {

enum class Stdin { Null, OpenPipe, Data };

struct LaunchOptions {
    std::string argv0 = "eac3to.exe"; // what the child sees as argv[0]
    std::string cwd;                 // empty: the test's own
    Stdin input = Stdin::Null;
};

struct RunResult {
    std::vector<std::string> writes;
    bool exited = false;
    int exitCode = -1;
    int signal = 0;
    std::chrono::milliseconds eofAfter{0};
    std::chrono::milliseconds exitAfter{0};

    std::string output() const;
};

std::string converterPath();

class ConverterProcess {
public:
    ConverterProcess(const std::vector<std::string>& args, const LaunchOptions& options = {});
    ~ConverterProcess();
    ConverterProcess(const ConverterProcess&) = delete;
    ConverterProcess& operator=(const ConverterProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next write, or nullopt at end of output or after the timeout.
    std::optional<std::string> nextWrite(int timeoutMs = 5000);
    // Still running after waiting up to this long?
    bool stillRunningAfter(int ms);
    // Reads to the end of output and reaps the child; kills it if it takes
    // longer than the timeout.
    RunResult finish(int timeoutMs = 10000);

private:
    bool running(); // false once the child has ended and is reaped

    pid_t pid_ = -1;
    int socket_ = -1;
    int stdinWriter_ = -1;
    bool reaped_ = false;
    std::chrono::steady_clock::time_point start_;
    RunResult result_;
};

RunResult runConverter(const std::vector<std::string>& args, const LaunchOptions& options = {});

} // namespace converter_test
