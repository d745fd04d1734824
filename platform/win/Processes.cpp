#include "Processes.h"
#include "CodePage.h"
#include "CommandLineArgs.h"
#include "KernelObject.h"
#include "LastError.h"
#include "ProcessRegistry.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <spawn.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A child gets the scheduling of the thread that spawns it, and a nice value
// once raised can't come down again without privileges. On the original
// platform a child starts at normal priority whatever thread starts it, so
// every child is spawned by this thread, made while the program starts, at
// the process's own priority. It is never destroyed: a thread still starting
// a child as the process ends must not find it gone.
class Spawner {
public:
    static Spawner& Instance()
    {
        static Spawner* spawner = new Spawner;
        return *spawner;
    }

    // Runs the spawn on the spawner's thread and returns its result.
    int Run(const std::function<int()>& spawn)
    {
        std::lock_guard oneAtATime(callMutex_);
        std::unique_lock lock(mutex_);
        job_ = &spawn;
        wake_.notify_all();
        done_.wait(lock, [this] { return job_ == nullptr; });
        return result_;
    }

private:
    Spawner() { std::thread([this] { Serve(); }).detach(); }

    [[noreturn]] void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return job_ != nullptr; });
            result_ = (*job_)();
            job_ = nullptr;
            done_.notify_all();
        }
    }

    std::mutex callMutex_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<int()>* job_ = nullptr;
    int result_ = 0;
};

// made on the program's first thread, before anything can lower it
[[maybe_unused]] const Spawner& startupSpawner = Spawner::Instance();

// Stands for the child's main thread; only closing it is meaningful.
class ThreadPlaceholder final : public win::KernelObject {};

HANDLE StandardStream(int fd)
{
    static HANDLE streams[3];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int i = 0; i < 3; ++i)
            if (::fcntl(i, F_GETFD) >= 0)
                streams[i] = win::AddObject(std::make_shared<win::DescriptorObject>(i, false));
    });
    return streams[fd];
}

// posix_spawn's attributes and file actions, released on every way out.
struct SpawnSetup {
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    std::vector<win::UniqueFd> copies;  // close-on-exec copies of the streams given
};

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// Maps the child's standard streams. Each goes through a close-on-exec copy
// of its own, so streams given crosswise (our 1 as its 2 and so on) can't
// overwrite one another in the child.
bool SetStandardStreams(SpawnSetup& setup, const STARTUPINFOA& startup)
{
    const HANDLE given[3] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    for (int target = 0; target < 3; ++target) {
        int rc;
        if (!given[target] || given[target] == INVALID_HANDLE_VALUE) {
            rc = posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                                  target == 0 ? O_RDONLY : O_WRONLY, 0);
        } else {
            auto object = win::FindObject(given[target]);
            if (!object || object->Descriptor() < 0) return Fail(ERROR_INVALID_HANDLE);
            win::UniqueFd copy(::fcntl(object->Descriptor(), F_DUPFD_CLOEXEC, 3));
            if (!copy.Valid()) {
                win::SetLastErrorFromErrno(errno);
                return false;
            }
            rc = posix_spawn_file_actions_adddup2(&setup.actions, copy.Get(), target);
            setup.copies.push_back(std::move(copy));
        }
        if (rc != 0) {
            win::SetLastErrorFromErrno(rc);
            return false;
        }
    }
    return true;
}

// "NAME=value\0...\0\0" in the 8-bit code page.
std::vector<std::string> EnvironmentOfBlock(const char* block)
{
    std::vector<std::string> variables;
    for (const char* entry = block; *entry; entry += std::strlen(entry) + 1)
        variables.push_back(win::AnsiToUtf8(entry));
    return variables;
}

std::vector<char*> PointersOf(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

void GetStartupInfoA(STARTUPINFOA* lpStartupInfo)
{
    if (!lpStartupInfo) return;
    *lpStartupInfo = STARTUPINFOA{};
    lpStartupInfo->cb = sizeof(STARTUPINFOA);
    lpStartupInfo->hStdInput = StandardStream(0);
    lpStartupInfo->hStdOutput = StandardStream(1);
    lpStartupInfo->hStdError = StandardStream(2);
}

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, SECURITY_ATTRIBUTES*,
                    SECURITY_ATTRIBUTES*, BOOL, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, STARTUPINFOA* lpStartupInfo,
                    PROCESS_INFORMATION* lpProcessInformation)
{
    if (!lpStartupInfo || !lpProcessInformation || (!lpApplicationName && !lpCommandLine))
        return Fail(ERROR_INVALID_PARAMETER);

    std::vector<std::string> args;
    if (lpCommandLine) args = win::SplitCommandLine(lpCommandLine);
    if (lpApplicationName && args.empty()) args.emplace_back(lpApplicationName);
    if (args.empty()) return Fail(ERROR_INVALID_PARAMETER);
    for (auto& arg : args) arg = win::AnsiToUtf8(arg);
    const std::string program = lpApplicationName ? win::AnsiToUtf8(lpApplicationName) : args[0];
    if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);

    SpawnSetup setup;
    if ((lpStartupInfo->dwFlags & STARTF_USESTDHANDLES) && !SetStandardStreams(setup, *lpStartupInfo))
        return FALSE;
    // The child gets nothing but its standard streams, inheritance asked or
    // not: no other end of our pipes, nor any descriptor someone else in
    // this process left open across exec.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (lpCurrentDirectory)
        posix_spawn_file_actions_addchdir_np(&setup.actions, win::AnsiToUtf8(lpCurrentDirectory).c_str());

    // The child starts as a new program would on the original platform:
    // no blocked signals, SIGPIPE at its default, whatever we did with them.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (dwCreationFlags & CREATE_NEW_CONSOLE) flags |= POSIX_SPAWN_SETSID;
    sigset_t none, pipeSignal;
    sigemptyset(&none);
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setflags(&setup.attributes, flags);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &pipeSignal);

    std::vector<char*> argv = PointersOf(args);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (lpEnvironment) {
        environment = EnvironmentOfBlock(static_cast<const char*>(lpEnvironment));
        envp = PointersOf(environment);
    }
    char** env = lpEnvironment ? envp.data() : environ;

    // glibc's posix_spawn tells a failed exec by its result, so a missing
    // program is reported here and not as a child that exits with 127.
    pid_t pid = 0;
    const bool searchPath = program.find('/') == std::string::npos;
    int rc = Spawner::Instance().Run([&] {
        return searchPath ? posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), env)
                          : posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), env);
    });
    if (rc != 0) {
        win::SetLastErrorFromErrno(rc);
        return FALSE;
    }

    lpProcessInformation->hProcess = win::AdoptChild(pid, (flags & POSIX_SPAWN_SETSID) != 0);
    lpProcessInformation->hThread = win::AddObject(std::make_shared<ThreadPlaceholder>());
    lpProcessInformation->dwProcessId = DWORD(pid);
    lpProcessInformation->dwThreadId = DWORD(pid);
    return TRUE;
}
