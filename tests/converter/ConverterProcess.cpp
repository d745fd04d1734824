/*
 * Starts the converter as a child whose stdout and stderr both go to one end of a Unix
 * sequenced-packet socket pair, with stdin taken from /dev/null or from a pipe, and then gathers
 * its output one record per write while watching for its exit. The constructor spawns the child.
 * nextWrite reads one record and notes eofAfter when the socket reports its end. running reaps the
 * child with WNOHANG and fills in the exit fields. finish alternates the two until both ends are
 * seen, and the destructor kills and reaps a child that was never reaped.
 */
#include "ConverterProcess.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace converter_test {

using namespace std::chrono;

std::string RunResult::output() const
{
    std::string all;
    for (const auto& w : writes)
        all += w;
    return all;
}

std::string converterPath()
{
    return VELMORA_DIR "eac3to/eac3to.exe";
}

ConverterProcess::ConverterProcess(const std::vector<std::string>& args, const LaunchOptions& options)
{
    int sockets[2];
    // SOCK_CLOEXEC keeps the parent's end out of the child; the child's end reaches it only as
    // descriptors 1 and 2, because dup2 clears close-on-exec on the copies.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        ADD_FAILURE() << "socketpair failed";
        // After this early return pid_ and socket_ stay -1, so finish returns the default result
        // and nextWrite returns nullopt.
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int stdinReader = -1;
    if (options.input == Stdin::Null) {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    } else {
        int fds[2];
        // With OpenPipe nothing is written, so the child sees an open, empty stdin; the write end
        // stays in stdinWriter_ until the destructor, so the pipe never reaches its end while the
        // object lives.
        if (pipe2(fds, O_CLOEXEC) == 0) {
            stdinReader = fds[0];
            stdinWriter_ = fds[1];
            if (options.input == Stdin::Data)
                (void)!::write(stdinWriter_, "x", 1);
            posix_spawn_file_actions_adddup2(&actions, stdinReader, 0);
        }
    }
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 1);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 2);
    if (!options.cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

    // The child's argv[0] comes from the options, not from the path that is actually executed.
    std::vector<std::string> argvStrings{options.argv0};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string exe = converterPath();
    // eofAfter and exitAfter are both measured from this moment, just before the spawn.
    start_ = steady_clock::now();
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        ADD_FAILURE() << "cannot start " << exe;
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(sockets[1]);
    if (stdinReader >= 0)
        ::close(stdinReader);
    socket_ = sockets[0];
}

ConverterProcess::~ConverterProcess()
{
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (socket_ >= 0)
        ::close(socket_);
    if (stdinWriter_ >= 0)
        ::close(stdinWriter_);
}

std::optional<std::string> ConverterProcess::nextWrite(int timeoutMs)
{
    if (socket_ < 0)
        return std::nullopt;
    pollfd p{socket_, POLLIN, 0};
    // A timeout returns nullopt but keeps the socket open; only a closed socket_ marks the real
    // end.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return std::nullopt;
    // A 256 KiB buffer holds any record up to that size whole; recv on a seqpacket socket cuts off
    // a longer record.
    std::string record(1 << 18, '\0');
    const ssize_t n = ::recv(socket_, record.data(), record.size(), 0);
    // Zero comes once every holder of the write end has closed it, the child or anything it
    // started; socket_ is then -1, so later calls return at once.
    if (n <= 0) {
        result_.eofAfter = duration_cast<milliseconds>(steady_clock::now() - start_);
        ::close(socket_);
        socket_ = -1;
        return std::nullopt;
    }
    record.resize(std::size_t(n));
    return record;
}

bool ConverterProcess::running()
{
    int status = 0;
    // waitpid returns 0 while the child runs; after reaping, the exit fields are never
    // overwritten.
    if (reaped_ || ::waitpid(pid_, &status, WNOHANG) != pid_)
        return !reaped_;
    reaped_ = true;
    result_.exitAfter = duration_cast<milliseconds>(steady_clock::now() - start_);
    result_.exited = WIFEXITED(status);
    // A child killed by a signal gets exitCode -1, and one that exited normally gets signal 0.
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return false;
}

bool ConverterProcess::stillRunningAfter(int ms)
{
    // Sleeps the full time, then checks once.
    std::this_thread::sleep_for(milliseconds(ms));
    return running();
}

RunResult ConverterProcess::finish(int timeoutMs)
{
    if (pid_ <= 0)
        return result_;
    // Output and exit are watched together, in short slices, so the tests
    // can tell which of them came first.
    const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
    bool killed = false;
    // The loop goes on while either end is pending, so output held open after the exit, or an exit
    // after output closed, are both waited for.
    while (socket_ >= 0 || running()) {
        if (!killed && steady_clock::now() > deadline) {
            ADD_FAILURE() << "converter did not end in time, killed";
            ::kill(pid_, SIGKILL);
            killed = true;
        }
        if (socket_ >= 0) {
            // Polling in 2 ms slices, with running() checked after each, fixes both times to
            // within a few milliseconds.
            if (auto w = nextWrite(2))
                result_.writes.push_back(std::move(*w));
        } else {
            std::this_thread::sleep_for(milliseconds(1));
        }
        running();
    }
    return result_;
}

RunResult runConverter(const std::vector<std::string>& args, const LaunchOptions& options)
{
    ConverterProcess process(args, options);
    return process.finish();
}

} // namespace converter_test
