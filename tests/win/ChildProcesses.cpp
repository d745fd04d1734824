/*
 * Helpers the layer's tests share for child processes. StartChild sends a child's stdout and
 * stderr into one pipe from MakePipe and keeps only the read end, which ReadToEnd drains until
 * every writer is gone. IsReaped and IsRunning judge a pid by the state letter in
 * /proc/<pid>/stat. ScopedLanguage sets or unsets LC_ALL, LC_MESSAGES and LANG for a scope, then
 * puts back each value it found.
 */
#include "ChildProcesses.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

Pipe MakePipe(bool inheritable)
{
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, inheritable ? TRUE : FALSE};
    HANDLE read = nullptr, write = nullptr;
    EXPECT_TRUE(CreatePipe(&read, &write, &attributes, 0)) << GetLastError();
    // Both ends become OwnedHandles, so they close themselves on every path out of the caller.
    return {OwnedHandle(read), OwnedHandle(write)};
}

Child StartChild(const std::string& commandLine, DWORD flags)
{
    Pipe output = MakePipe();
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = output.write.Get();
    startup.hStdError = output.write.Get();
    PROCESS_INFORMATION info{};
    std::string line = commandLine;
    // Inheriting handles is on so the child receives the pipe's write end. The command line is
    // copied because CreateProcessA takes a writable buffer.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &info)) {
        ADD_FAILURE() << "can't start " << commandLine << ": error " << GetLastError();
        return {};
    }
    CloseHandle(info.hThread);
    Child child;
    child.process.Reset(info.hProcess);
    child.pid = info.dwProcessId;
    // The write end closes when output goes out of scope, so once the child exits no writer is
    // left and ReadToEnd sees the pipe break.
    child.output = std::move(output.read);
    return child;
}

std::string CommandLineName(const std::string& path) { return win::QuoteArgument(win::Utf8ToAnsi(path)); }

std::string TestChild(const std::string& mode) { return CommandLineName(WIN_TEST_CHILD) + " " + mode; }

std::string ReadToEnd(HANDLE readEnd)
{
    std::string all;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr)) all.append(buffer, got);
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    return all;
}

namespace {
// The state letter of /proc/<pid>/stat; 0 when there is no such process.
char ProcessState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The name in parentheses may hold blanks or ')' itself, so the state is taken two places
    // after the last ')'. For example, "12 (a) b) S 1" gives 'S'.
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}
}  // namespace

bool IsReaped(pid_t pid, int waitMs)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Only a missing /proc entry counts; a zombie still has one, so it is not reaped here.
        if (ProcessState(pid) == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool IsRunning(pid_t pid)
{
    char state = ProcessState(pid);
    // A zombie ('Z') or dead ('X') process is not running.
    return state != 0 && state != 'Z' && state != 'X';
}

namespace {
const char* const languageVariables[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
}

ScopedLanguage::ScopedLanguage(std::optional<std::string> all, std::optional<std::string> messages,
                               std::optional<std::string> lang)
{
    const std::optional<std::string>* wanted[3] = {&all, &messages, &lang};
    for (int i = 0; i < 3; ++i) {
        // An unset variable leaves its slot empty, so the destructor unsets it again rather than
        // setting it.
        if (const char* value = std::getenv(languageVariables[i])) saved_[i] = value;
        if (*wanted[i])
            setenv(languageVariables[i], (*wanted[i])->c_str(), 1);
        else
            unsetenv(languageVariables[i]);
    }
}

ScopedLanguage::~ScopedLanguage()
{
    for (int i = 0; i < 3; ++i) {
        if (saved_[i])
            setenv(languageVariables[i], saved_[i]->c_str(), 1);
        else
            unsetenv(languageVariables[i]);
    }
}
