/*
 * Waits on the layer's kernel objects by asking each in turn whether it is signalled and, between
 * looks, sleeping in poll() on whatever descriptors they offer. WaitForSingleObject is the
 * one-handle case of WaitForMultipleObjects. Any object with no descriptor limits each sleep to 10
 * milliseconds.
 */
#include "Waits.h"
#include "KernelObject.h"
#include "LastError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <vector>

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    // Zero handles, more than 64, or a null array fail before any lookup.
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (bWaitAll) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    // Held for the whole wait, so a handle closed meanwhile stays usable.
    std::vector<std::shared_ptr<win::KernelObject>> objects;
    std::vector<pollfd> fds;
    bool mustAskAgain = false;  // some object has no descriptor to poll
    for (DWORD i = 0; i < nCount; ++i) {
        auto object = win::FindObject(lpHandles[i]);
        if (!object || !object->Waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (int fd = object->PollDescriptor(); fd >= 0)
            fds.push_back({fd, POLLIN, 0});
        else
            mustAskAgain = true;
        objects.push_back(std::move(object));
    }

    // Fixed once, so a poll woken without a signal taken only shortens the next timeout.
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (;;) {
        // The objects themselves decide; poll() only tells when to ask again.
        for (DWORD i = 0; i < nCount; ++i)
            if (objects[i]->TakeSignal()) return WAIT_OBJECT_0 + i;

        int timeout = -1;
        if (dwMilliseconds != INFINITE) {
            // Rounded up, so 0.2 ms left polls 1 ms instead of timing out early; a zero timeout
            // looks at the objects once, then returns. Capped at 2^30 to fit poll's int.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return WAIT_TIMEOUT;
            timeout = int(std::min<long long>(left, 1 << 30));
        }
        if (mustAskAgain) timeout = timeout < 0 ? 10 : std::min(timeout, 10);
        // EINTR just loops back to the checks.
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            win::SetLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
    }
}
