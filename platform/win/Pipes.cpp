#include "Pipes.h"
#include "KernelObject.h"
#include "LastError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using win::SetLastErrorFromErrno;

// Waits for a descriptor; false (errno set) only on a real failure.
bool PollOne(int fd, int timeoutMs, short* revents)
{
    pollfd entry{fd, POLLIN, 0};
    int n;
    do n = ::poll(&entry, 1, timeoutMs);
    while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    *revents = n > 0 ? entry.revents : 0;
    return true;
}

// A pipe's read end. A POSIX pipe can't be peeked, so bytes a peek has seen
// are taken out into a buffer of our own that reads serve first. Only as many
// as the call asks for are taken, so a writer that outruns us still fills
// the pipe and waits, instead of our buffer growing without end. Reads only
// ever take what FIONREAD says is there, so they never block while holding
// the lock; we count on being the pipe's only reader (no child gets this end).
class PipeReadEnd final : public win::DescriptorObject {
public:
    explicit PipeReadEnd(int fd) : DescriptorObject(fd, true) {}

    bool Read(void* buffer, DWORD size, DWORD* done) override;
    bool Peek(void* buffer, DWORD size, DWORD* copied, DWORD* total);

    bool Waitable() const override { return true; }
    bool TakeSignal() override;
    int PollDescriptor() const override { return Descriptor(); }

private:
    // Moves what is in the pipe now into pending_ until it holds `want`
    // bytes; *left counts what stays in the pipe, *ended tells that every
    // write end was closed before, so nothing more can come.
    bool DrainLocked(size_t want, bool* ended, size_t* left);
    DWORD TakeLocked(void* buffer, DWORD size);

    std::mutex mutex_;
    std::string pending_;
};

bool PipeReadEnd::DrainLocked(size_t want, bool* ended, size_t* left)
{
    // Hang-up first: once it is seen, FIONREAD counts every byte left.
    short revents = 0;
    if (!PollOne(Descriptor(), 0, &revents)) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    *ended = (revents & (POLLHUP | POLLERR)) != 0;
    int available = 0;
    if (::ioctl(Descriptor(), FIONREAD, &available) < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    char chunk[16384];
    while (available > 0 && pending_.size() < want) {
        size_t take = std::min({size_t(available), sizeof chunk, want - pending_.size()});
        ssize_t got = ::read(Descriptor(), chunk, take);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        if (got == 0) break;
        pending_.append(chunk, size_t(got));
        available -= int(got);
    }
    *left = size_t(std::max(available, 0));
    return true;
}

DWORD PipeReadEnd::TakeLocked(void* buffer, DWORD size)
{
    DWORD n = DWORD(std::min<size_t>(size, pending_.size()));
    std::memcpy(buffer, pending_.data(), n);
    pending_.erase(0, n);
    return n;
}

bool PipeReadEnd::Read(void* buffer, DWORD size, DWORD* done)
{
    if (done) *done = 0;
    if (size == 0) return true;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            bool ended = false;
            size_t left = 0;
            if (!DrainLocked(size, &ended, &left)) return false;
            if (!pending_.empty()) {
                DWORD n = TakeLocked(buffer, size);
                if (done) *done = n;
                return true;
            }
            if (ended) {
                SetLastError(ERROR_BROKEN_PIPE);
                return false;
            }
        }
        // nothing there: block like a pipe read, but without the lock
        short revents = 0;
        if (!PollOne(Descriptor(), -1, &revents)) {
            SetLastErrorFromErrno(errno);
            return false;
        }
    }
}

bool PipeReadEnd::Peek(void* buffer, DWORD size, DWORD* copied, DWORD* total)
{
    std::lock_guard lock(mutex_);
    bool ended = false;
    size_t left = 0;
    if (!DrainLocked(buffer ? size : 0, &ended, &left)) return false;
    if (pending_.empty() && left == 0 && ended) {
        SetLastError(ERROR_BROKEN_PIPE);
        return false;
    }
    DWORD n = buffer ? DWORD(std::min<size_t>(size, pending_.size())) : 0;
    if (n) std::memcpy(buffer, pending_.data(), n);
    if (copied) *copied = n;
    if (total) *total = DWORD(std::min<size_t>(pending_.size() + left, 0xFFFFFFFFu));
    return true;
}

bool PipeReadEnd::TakeSignal()
{
    {
        std::lock_guard lock(mutex_);
        if (!pending_.empty()) return true;
    }
    short revents = 0;
    return PollOne(Descriptor(), 0, &revents) && (revents & (POLLIN | POLLHUP | POLLERR));
}

}  // namespace

BOOL CreatePipe(HANDLE* hReadPipe, HANDLE* hWritePipe, SECURITY_ATTRIBUTES*, DWORD)
{
    if (!hReadPipe || !hWritePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Close-on-exec always, inheritable or not: a child gets an end only as a
    // standard stream it is given (CreateProcessA), so no program we start,
    // the converter's own children included, can hold a read end that keeps a
    // writer of the pipe going once we have closed ours.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) < 0) {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    win::UniqueFd readEnd(fds[0]), writeEnd(fds[1]);
    *hReadPipe = win::AddObject(std::make_shared<PipeReadEnd>(readEnd.Release()));
    *hWritePipe = win::AddObject(std::make_shared<win::DescriptorObject>(writeEnd.Release(), true));
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE hNamedPipe, void* lpBuffer, DWORD nBufferSize, DWORD* lpBytesRead,
                   DWORD* lpTotalBytesAvail, DWORD* lpBytesLeftThisMessage)
{
    // Counts are zero unless told otherwise, so a caller that skips the
    // result still sees nothing waiting.
    if (lpBytesRead) *lpBytesRead = 0;
    if (lpTotalBytesAvail) *lpTotalBytesAvail = 0;
    if (lpBytesLeftThisMessage) *lpBytesLeftThisMessage = 0;  // a byte pipe has no messages
    auto pipe = win::FindObjectOf<PipeReadEnd>(hNamedPipe);
    return pipe && pipe->Peek(lpBuffer, nBufferSize, lpBytesRead, lpTotalBytesAvail);
}

BOOL ReadFile(HANDLE hFile, void* lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              void* lpOverlapped)
{
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = win::FindObject(hFile);
    return object && object->Read(lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead);
}

BOOL WriteFile(HANDLE hFile, const void* lpBuffer, DWORD nNumberOfBytesToWrite,
               DWORD* lpNumberOfBytesWritten, void* lpOverlapped)
{
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = win::FindObject(hFile);
    return object && object->Write(lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten);
}
