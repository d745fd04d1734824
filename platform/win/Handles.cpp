#include "Handles.h"
#include "KernelObject.h"
#include "LastError.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <unistd.h>
#include <unordered_map>

namespace win {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) Reset(other.Release());
    return *this;
}

int UniqueFd::Release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    // close() is not retried on EINTR: on Linux the descriptor is gone anyway
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

bool KernelObject::Read(void*, DWORD, DWORD* done)
{
    if (done) *done = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

bool KernelObject::Write(const void*, DWORD, DWORD* done)
{
    if (done) *done = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

DescriptorObject::~DescriptorObject()
{
    if (owned_) ::close(fd_);
}

bool DescriptorObject::Read(void* buffer, DWORD size, DWORD* done)
{
    ssize_t got;
    do got = ::read(fd_, buffer, size);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        if (done) *done = 0;
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (done) *done = DWORD(got);
    return true;
}

bool DescriptorObject::Write(const void* buffer, DWORD size, DWORD* done)
{
    // A write to a pipe nobody reads must fail, not kill the program with
    // SIGPIPE: hold the signal back for this thread and drop the one we cause.
    sigset_t pipeSignal, oldMask, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE);

    const char* bytes = static_cast<const char*>(buffer);
    DWORD written = 0;
    int error = 0;
    while (written < size) {
        ssize_t n = ::write(fd_, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        written += DWORD(n);
    }
    if (error == EPIPE && !alreadyPending) {
        const timespec now{};
        while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {}
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

    if (done) *done = written;
    if (error) {
        SetLastErrorFromErrno(error);
        return false;
    }
    return true;
}

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects;
};

// Never destroyed: handles still open at exit must not outlive their table.
HandleTable& Table()
{
    static auto* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE AddObject(std::shared_ptr<KernelObject> object)
{
    HANDLE handle = object.get();
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<KernelObject> FindObject(HANDLE handle)
{
    HandleTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(handle);
        if (it != table.objects.end()) return it->second;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

}  // namespace win

BOOL CloseHandle(HANDLE hObject)
{
    using namespace win;
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        auto it = table.objects.find(hObject);
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (!it->second->Closable()) return TRUE;
        object = std::move(it->second);
        table.objects.erase(it);
    }
    // Released outside the lock: a process's last handle reaps it, which
    // takes the process registry's lock.
    object.reset();
    return TRUE;
}
