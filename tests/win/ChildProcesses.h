// What the layer's tests share: handles that close themselves, children
// started with their output into a pipe, and the user's language by force.
#pragma once
#include "windows.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept
    {
        Reset(std::exchange(other.handle_, nullptr));
        return *this;
    }
    ~OwnedHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset(HANDLE handle = nullptr)
    {
        if (handle_) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

struct Pipe {
    OwnedHandle read, write;
};
Pipe MakePipe(bool inheritable = true);

struct Child {
    OwnedHandle process;
    DWORD pid = 0;
    OwnedHandle output;  // its stdout and stderr; our write end is closed
};

// Starts a command line as the program does: output into an inheritable
// pipe, every inheritable handle inherited, input ours. Fails the test (and
// gives an empty Child) when it can't be started.
Child StartChild(const std::string& commandLine, DWORD flags = 0);
// A native (UTF-8) name as a command line gives it: 8-bit and quoted, since
// the build tree and the temporary folder may lie at a path that holds
// blanks and any letters.
std::string CommandLineName(const std::string& path);

// The quoted test child and its first argument, for a command line.
std::string TestChild(const std::string& mode);

// Reads a pipe to its end.
std::string ReadToEnd(HANDLE readEnd);

// Whether the process is gone or a zombie, by /proc; waits up to ms for it.
bool IsReaped(pid_t pid, int waitMs = 0);
bool IsRunning(pid_t pid);

// Sets LC_ALL, LC_MESSAGES and LANG (nullopt: unset) for a scope.
class ScopedLanguage {
public:
    ScopedLanguage(std::optional<std::string> all, std::optional<std::string> messages,
                   std::optional<std::string> lang);
    explicit ScopedLanguage(const std::string& lang) : ScopedLanguage(std::nullopt, std::nullopt, lang) {}
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::optional<std::string> saved_[3];
};
