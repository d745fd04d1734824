#include "ChildProcesses.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

DWORD ExitCode(HANDLE process)
{
    DWORD code = 0xBAD;
    EXPECT_TRUE(GetExitCodeProcess(process, &code)) << GetLastError();
    return code;
}

// The test's own temporary folder (see hermetic.sh).
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// A file of ours that goes with the test.
struct TemporaryFile {
    TemporaryFile(const std::string& content, mode_t mode)
    {
        std::string name = TemporaryFolder() + "/velmora-win-XXXXXX";
        int fd = mkstemp(name.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
        chmod(name.c_str(), mode);
        path = name;
    }
    ~TemporaryFile() { std::remove(path.c_str()); }
    std::string path;
};

// PATH for a scope, so that a name without a folder is searched where the
// test says and not along the user's PATH: a folder there that the user
// may not search turns "not found" into "access denied".
class ScopedPath {
public:
    explicit ScopedPath(const std::string& path)
    {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~ScopedPath()
    {
        if (saved_)
            setenv("PATH", saved_->c_str(), 1);
        else
            unsetenv("PATH");
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace

TEST(winProcesses, ExitCodesOfEndedChildren)
{
    ScopedPath path("/usr/bin:/bin");
    const struct {
        const char* line;
        DWORD code;
    } cases[] = {
        {"/bin/true", 0},
        {"/bin/false", 1},
        {"/bin/sh -c \"exit 3\"", 3},
        {"/bin/sh -c \"exit 255\"", 255},
        {"sh -c \"exit 4\"", 4},  // found along PATH
        {"/bin/sh -c \"kill -KILL $$\"", win::ExitCodeOfSignal(SIGKILL)},
        {"/bin/sh -c \"kill -TERM $$\"", win::ExitCodeOfSignal(SIGTERM)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Child child = StartChild(c.line);
        ASSERT_TRUE(child.process);
        ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
        DWORD code = ExitCode(child.process.Get());
        EXPECT_EQ(code, c.code);
        EXPECT_NE(code, STILL_ACTIVE);
        EXPECT_EQ(ExitCode(child.process.Get()), code);  // asking again changes nothing
    }
}

TEST(winProcesses, StillActiveWhileRunning)
{
    Child child = StartChild("/bin/sleep 0.3");
    ASSERT_TRUE(child.process);
    EXPECT_EQ(ExitCode(child.process.Get()), STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(child.process.Get(), 0), WAIT_TIMEOUT);
    ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(child.process.Get()), 0u);
}

TEST(winProcesses, FailuresToStartTellWhy)
{
    TemporaryFile notExecutable("#!/bin/sh\nexit 0\n", 0644);
    TemporaryFile badFormat(std::string("\x7f" "ELF garbage\0\1\2", 15), 0755);
    TemporaryFile empty("", 0755);
    // searched for in an empty folder of ours
    std::string searched = TemporaryFolder() + "/velmora-path-XXXXXX";
    ASSERT_NE(mkdtemp(searched.data()), nullptr);
    ScopedPath path(searched);
    const struct {
        std::string line;
        DWORD error;
    } cases[] = {
        {"/nonexistent/velmora-missing.exe -x", ERROR_FILE_NOT_FOUND},
        {"velmora-no-such-program", ERROR_FILE_NOT_FOUND},
        {CommandLineName(TemporaryFolder() + "/no such folder/x"), ERROR_FILE_NOT_FOUND},
        {CommandLineName(notExecutable.path), ERROR_ACCESS_DENIED},
        {"/tmp", ERROR_ACCESS_DENIED},
        {CommandLineName(badFormat.path), ERROR_BAD_EXE_FORMAT},
        {CommandLineName(empty.path), ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::string line = c.line;
        SetLastError(0);
        EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(info.hProcess, nullptr);
    }
    rmdir(searched.c_str());
}

TEST(winProcesses, FolderAndEnvironmentCanBeGiven)
{
    Pipe output = MakePipe();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.write.Get();
    PROCESS_INFORMATION info{};
    char line[] = "/bin/sh -c \"pwd; printf %s \\\"$VELMORA_NAME\\\"\"";
    // 8-bit block, converted for the child
    const char block[] = "VELMORA_NAME=\xCF\xF0\xE8\xE2\xB3\xF2\0OTHER=1\0";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, const_cast<char*>(block), "/tmp", &startup,
                               &info));
    OwnedHandle process(info.hProcess), thread(info.hThread);
    output.write.Reset();
    EXPECT_EQ(ReadToEnd(output.read.Get()), "/tmp\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD1\x96\xD1\x82");
}

TEST(winProcesses, NewConsoleMeansASessionOfItsOwn)
{
    for (DWORD flags : {DWORD(0), CREATE_NEW_CONSOLE}) {
        Child child = StartChild("/bin/sleep 30", flags);
        ASSERT_TRUE(child.process);
        pid_t pid = pid_t(child.pid);
        if (flags & CREATE_NEW_CONSOLE) {
            EXPECT_EQ(getsid(pid), pid);
            EXPECT_EQ(getpgid(pid), pid);
        } else {
            EXPECT_EQ(getsid(pid), getsid(0));
            EXPECT_EQ(getpgid(pid), getpgid(0));
        }
        EXPECT_TRUE(TerminateProcess(child.process.Get(), 0));
    }
}

// A shell that starts a sleep beside it, tells its id, then either waits
// or ends at once.
pid_t StartShellWithGrandchild(Child& child, DWORD flags, const char* then)
{
    child = StartChild(std::string("/bin/sh -c \"/bin/sleep 300 </dev/null >/dev/null 2>&1 & echo $!; ") + then +
                           "\"",
                       flags);
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (ReadFile(child.output.Get(), &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    return pid_t(std::atoi(line.c_str()));
}

// A process that is not our child, held by a pidfd: its id may be another
// process's once it has ended, the pidfd never is.
struct Held {
    explicit Held(pid_t pid) : fd(int(::syscall(SYS_pidfd_open, pid, 0))) {}
    ~Held()
    {
        if (fd >= 0) {
            ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
            ::close(fd);
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    bool EndsWithin(int ms) const
    {
        pollfd ended{fd, POLLIN, 0};
        return ::poll(&ended, 1, ms) == 1;
    }
    int fd;
};

TEST(winProcesses, TerminatingANewConsoleChildEndsWhatItStartedThereToo)
{
    struct Case {
        DWORD flags;
        const char* then;  // what the shell does after starting the sleep
        bool terminated;
        bool grandchildEnds;
    };
    for (const Case& c : {Case{CREATE_NEW_CONSOLE, "wait", true, true},
                          // in our own group: only the child itself is ours to end
                          Case{0, "wait", true, false},
                          // ended on its own: what it left behind is left alone
                          Case{CREATE_NEW_CONSOLE, "exit 0", false, false}}) {
        SCOPED_TRACE(std::string(c.then) + (c.flags ? ", new console" : ""));
        Child child;
        const pid_t grandchild = StartShellWithGrandchild(child, c.flags, c.then);
        ASSERT_GT(grandchild, 0);
        ASSERT_TRUE(IsRunning(grandchild));  // its sleep has just begun: the id is still its own
        const Held held(grandchild);
        ASSERT_GE(held.fd, 0);
        const DWORD waitFirst = c.terminated ? 0 : 60000;  // the one that exits ends first
        WaitForSingleObject(child.process.Get(), waitFirst);
        EXPECT_EQ(TerminateProcess(child.process.Get(), 7) != FALSE, c.terminated);
        ASSERT_EQ(WaitForSingleObject(child.process.Get(), 60000), WAIT_OBJECT_0);
        // one that is left alone is still there a second later
        EXPECT_EQ(held.EndsWithin(c.grandchildEnds ? 60000 : 1000), c.grandchildEnds);
    }
}

TEST(winProcesses, StartupInfoGivesOurStreamsForAChild)
{
    STARTUPINFOA startup;
    std::memset(&startup, 0x55, sizeof startup);
    GetStartupInfoA(&startup);
    EXPECT_EQ(startup.cb, sizeof(STARTUPINFOA));
    EXPECT_EQ(startup.lpReserved, nullptr);
    EXPECT_EQ(startup.lpTitle, nullptr);
    EXPECT_EQ(startup.dwFlags, 0u);
    EXPECT_EQ(startup.lpReserved2, nullptr);
    ASSERT_NE(startup.hStdInput, nullptr);  // the test runs with its streams open
    ASSERT_NE(startup.hStdError, nullptr);

    // closing one leaves the stream open and the handle usable
    EXPECT_TRUE(CloseHandle(startup.hStdError));
    STARTUPINFOA again;
    GetStartupInfoA(&again);
    EXPECT_EQ(again.hStdError, startup.hStdError);

    // the usual use: ours with the output replaced, and streams given crosswise
    Pipe output = MakePipe();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.write.Get();
    startup.hStdError = output.write.Get();
    PROCESS_INFORMATION info{};
    char line[] = "/bin/sh -c \"echo out; echo err >&2\"";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
    OwnedHandle process(info.hProcess), thread(info.hThread);
    output.write.Reset();
    EXPECT_EQ(ReadToEnd(output.read.Get()), "out\nerr\n");
}

TEST(winProcesses, OnlyOurOwnChildrenCanBeOpened)
{
    for (DWORD id : {DWORD(0), DWORD(getpid()), DWORD(getppid()), DWORD(1), DWORD(999999), DWORD(0xFFFFFFFF)}) {
        SetLastError(0);
        EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, id), nullptr) << id;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    Child child = StartChild("/bin/sh -c \"exit 7\"");
    ASSERT_TRUE(child.process);
    OwnedHandle opened(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid));
    ASSERT_TRUE(opened);
    EXPECT_NE(opened.Get(), child.process.Get());
    ASSERT_EQ(WaitForSingleObject(opened.Get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ExitCode(opened.Get()), 7u);

    // one handle left keeps it: the id is still bound to it
    child.process.Reset();
    EXPECT_FALSE(IsReaped(pid_t(child.pid)));
    OwnedHandle third(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid));
    ASSERT_TRUE(third);
    EXPECT_EQ(ExitCode(third.Get()), 7u);

    // the last one reaps it and forgets the id
    opened.Reset();
    third.Reset();
    EXPECT_TRUE(IsReaped(pid_t(child.pid)));
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(winProcesses, TerminationSetsTheExitCodeForEveryHandle)
{
    for (UINT code : {UINT(42), UINT(STILL_ACTIVE), UINT(0)}) {
        SCOPED_TRACE(code);
        Child child = StartChild("/bin/sleep 30");
        ASSERT_TRUE(child.process);
        OwnedHandle opened(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid));
        ASSERT_TRUE(TerminateProcess(opened.Get(), code));
        ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
        EXPECT_FALSE(IsRunning(pid_t(child.pid)));
        EXPECT_EQ(ExitCode(child.process.Get()), code);
        EXPECT_EQ(ExitCode(opened.Get()), code);
        // an ended process can't be terminated, nor its code changed
        SetLastError(0);
        EXPECT_FALSE(TerminateProcess(child.process.Get(), 9));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(ExitCode(opened.Get()), code);
    }
}

TEST(winProcesses, ChildThatEndedOnItsOwnCanNotBeTerminated)
{
    Child child = StartChild("/bin/true");
    ASSERT_TRUE(child.process);
    ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_FALSE(TerminateProcess(child.process.Get(), 5));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ExitCode(child.process.Get()), 0u);
}

TEST(winProcesses, ClosingTheLastHandleOfARunningChildLeavesItRunningThenReapsIt)
{
    Child child = StartChild("/bin/sleep 30");
    ASSERT_TRUE(child.process);
    const pid_t pid = pid_t(child.pid);
    child.process.Reset();
    EXPECT_TRUE(IsRunning(pid));
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, DWORD(pid)), nullptr);
    kill(pid, SIGKILL);  // still unreaped until it ends, so still that child
    EXPECT_TRUE(IsReaped(pid, 5000));
}

TEST(winProcesses, ThreadHandleIsAPlaceholder)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    char line[] = "/bin/true";
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    OwnedHandle process(info.hProcess);
    EXPECT_EQ(info.dwThreadId, info.dwProcessId);
    EXPECT_NE(info.hThread, nullptr);
    DWORD code;
    EXPECT_FALSE(GetExitCodeProcess(info.hThread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(info.hThread));
    EXPECT_FALSE(CloseHandle(info.hThread));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The UI thread and the worker use one child's handles at the same time.
TEST(winProcesses, HandlesOfOneChildFromSeveralThreads)
{
    Child child = StartChild("/bin/sleep 30");
    ASSERT_TRUE(child.process);
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::thread opener([&] {
        while (!stop) {
            HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pid);
            if (!h) break;
            DWORD code;
            GetExitCodeProcess(h, &code);
            CloseHandle(h);
            ++opened;
        }
    });
    std::thread waiter([&] { EXPECT_EQ(WaitForSingleObject(child.process.Get(), 10000), WAIT_OBJECT_0); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (opened < 200 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(opened, 200);
    EXPECT_TRUE(TerminateProcess(child.process.Get(), 3));
    waiter.join();
    stop = true;
    opener.join();
    EXPECT_EQ(ExitCode(child.process.Get()), 3u);
}
