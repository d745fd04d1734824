// Every process handle of one child shares one record. The child stays
// unreaped, so its id can't be reused, until the record's last handle is
// closed; then it is reaped (at once if it has ended, else by a thread that
// waits for it) and forgotten, and OpenProcess no longer finds it.
#include "KernelObject.h"
#include "LastError.h"
#include "ProcessRegistry.h"
#include "Processes.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace {

struct ProcessRecord {
    ProcessRecord(pid_t id, bool leader) : pid(id), leadsGroup(leader) {}
    const pid_t pid;
    const bool leadsGroup;  // its id is also its process group's
    // Pollable for the end; -1 on a kernel without pidfd (waits then poll often).
    win::UniqueFd pidfd;
    // The rest is guarded by the registry's mutex.
    int handles = 0;
    bool ended = false;
    DWORD exitCode = 0;
    std::optional<DWORD> terminatedWith;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<pid_t, std::shared_ptr<ProcessRecord>> children;
};

// Never destroyed: handles still open at exit release into it.
Registry& Children()
{
    static auto* registry = new Registry;
    return *registry;
}

// Reads the child's end without reaping it. Only for a registered record
// (the child is unreaped, so the id is still its own); registry lock held.
void RefreshLocked(ProcessRecord& record)
{
    if (record.ended) return;
    siginfo_t info{};
    if (::waitid(P_PID, id_t(record.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
        if (info.si_pid != record.pid) return;  // still running
        record.ended = true;
        record.exitCode = info.si_code == CLD_EXITED ? DWORD(info.si_status) : win::ExitCodeOfSignal(info.si_status);
    } else if (errno == ECHILD) {
        // reaped behind our back (SIGCHLD ignored): gone, its code unknown,
        // told as a signal death with no signal
        record.ended = true;
        record.exitCode = win::ExitCodeOfSignal(0);
    }
}

void Reap(pid_t pid)
{
    int status;
    pid_t done;
    do done = ::waitpid(pid, &status, WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done != 0) return;  // reaped, or not ours to reap any more
    try {
        std::thread([pid] {
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();
    } catch (const std::system_error&) {
        // no thread to spare: it stays a zombie until we exit
    }
}

class ProcessHandle final : public win::KernelObject {
public:
    // Registry lock held by the caller.
    explicit ProcessHandle(std::shared_ptr<ProcessRecord> record) : record_(std::move(record))
    {
        ++record_->handles;
    }

    ~ProcessHandle() override
    {
        Registry& registry = Children();
        {
            std::lock_guard lock(registry.mutex);
            if (--record_->handles > 0) return;
            auto it = registry.children.find(record_->pid);
            if (it != registry.children.end() && it->second == record_) registry.children.erase(it);
        }
        // Forgotten first, then reaped: until then its id can't be reused.
        Reap(record_->pid);
    }

    bool Waitable() const override { return true; }
    int PollDescriptor() const override { return record_->pidfd.Get(); }

    bool TakeSignal() override
    {
        if (record_->pidfd.Valid()) {
            pollfd entry{record_->pidfd.Get(), POLLIN, 0};
            return ::poll(&entry, 1, 0) > 0;
        }
        std::lock_guard lock(Children().mutex);
        RefreshLocked(*record_);
        return record_->ended;
    }

    ProcessRecord& Record() { return *record_; }

private:
    std::shared_ptr<ProcessRecord> record_;
};

}  // namespace

namespace win {

HANDLE AdoptChild(pid_t pid, bool leadsGroup)
{
    auto record = std::make_shared<ProcessRecord>(pid, leadsGroup);
    // An unreaped child's id can't be reused, so this pidfd is surely its own.
    // (A pidfd is always close-on-exec.)
    record->pidfd.Reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    Registry& registry = Children();
    std::shared_ptr<ProcessHandle> handle;
    {
        std::lock_guard lock(registry.mutex);
        handle = std::make_shared<ProcessHandle>(record);
        registry.children[pid] = record;
    }
    return AddObject(std::move(handle));
}

}  // namespace win

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode)
{
    auto process = win::FindObjectOf<ProcessHandle>(hProcess);
    if (!process) return FALSE;
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ProcessRecord& record = process->Record();
    std::lock_guard lock(Children().mutex);
    if (record.terminatedWith) {
        *lpExitCode = *record.terminatedWith;
    } else {
        RefreshLocked(record);
        *lpExitCode = record.ended ? record.exitCode : STILL_ACTIVE;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId)
{
    Registry& registry = Children();
    std::shared_ptr<ProcessHandle> handle;
    {
        std::lock_guard lock(registry.mutex);
        auto it = registry.children.find(pid_t(dwProcessId));
        if (dwProcessId == 0 || pid_t(dwProcessId) <= 0 || it == registry.children.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        handle = std::make_shared<ProcessHandle>(it->second);
    }
    return win::AddObject(std::move(handle));
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    auto process = win::FindObjectOf<ProcessHandle>(hProcess);
    if (!process) return FALSE;
    ProcessRecord& record = process->Record();
    std::lock_guard lock(Children().mutex);
    RefreshLocked(record);
    if (record.ended || record.terminatedWith) {
        SetLastError(ERROR_ACCESS_DENIED);  // as for a process that is gone
        return FALSE;
    }
    // Our handle keeps the child unreaped, so none of these calls can hit
    // another process: no other group can take its id either. Its group goes
    // first, so that nothing it started there is left running without it.
    if (record.leadsGroup) ::kill(-record.pid, SIGKILL);
    int result = record.pidfd.Valid() ? int(::syscall(SYS_pidfd_send_signal, record.pidfd.Get(), SIGKILL, nullptr, 0))
                                      : ::kill(record.pid, SIGKILL);
    if (result < 0) {
        win::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    record.terminatedWith = DWORD(uExitCode);
    return TRUE;
}
