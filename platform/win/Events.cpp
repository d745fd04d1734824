#include "Events.h"
#include "KernelObject.h"
#include "LastError.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// An eventfd: set while its counter is not zero, so poll() can wait for it.
class EventObject final : public win::KernelObject {
public:
    EventObject(int fd, bool manualReset) : fd_(fd), manualReset_(manualReset) {}

    bool Set()
    {
        const uint64_t one = 1;
        ssize_t n;
        do n = ::write(fd_.Get(), &one, sizeof one);
        while (n < 0 && errno == EINTR);
        // EAGAIN: the counter is at its limit, which is set all the same
        if (n < 0 && errno != EAGAIN) return Fail();
        return true;
    }

    bool Reset()
    {
        uint64_t count;
        ssize_t n;
        do n = ::read(fd_.Get(), &count, sizeof count);
        while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN) return Fail();  // EAGAIN: it was not set
        return true;
    }

    bool Waitable() const override { return true; }
    int PollDescriptor() const override { return fd_.Get(); }

    bool TakeSignal() override
    {
        if (!manualReset_) {
            // reading the counter resets it: only this waiter is released
            uint64_t count;
            return ::read(fd_.Get(), &count, sizeof count) == sizeof count;
        }
        pollfd entry{fd_.Get(), POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);
    }

private:
    static bool Fail()
    {
        win::SetLastErrorFromErrno(errno);
        return false;
    }

    win::UniqueFd fd_;
    bool manualReset_;
};

}  // namespace

HANDLE CreateEventA(SECURITY_ATTRIBUTES*, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    if (lpName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    int fd = ::eventfd(bInitialState ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        win::SetLastErrorFromErrno(errno);
        return nullptr;
    }
    return win::AddObject(std::make_shared<EventObject>(fd, bManualReset != FALSE));
}

BOOL SetEvent(HANDLE hEvent)
{
    auto event = win::FindObjectOf<EventObject>(hEvent);
    return event && event->Set();
}

BOOL ResetEvent(HANDLE hEvent)
{
    auto event = win::FindObjectOf<EventObject>(hEvent);
    return event && event->Reset();
}
