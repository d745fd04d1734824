#include "Thread.h"

#include "UiThreadCalls.h"

#include <exception>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

TThread::TThread(bool CreateSuspended) : createSuspended_(CreateSuspended)
{
    thread_ = std::thread([this] { Run(); });
}

TThread::~TThread()
{
    Terminate();
    Start();  // a body that never began sees the request and ends at once
    if (thread_.joinable()) thread_.join();
}

void TThread::AfterConstruction()
{
    if (!createSuspended_) Start();
}

void TThread::Start()
{
    {
        std::lock_guard lock(mutex_);
        release_ = true;
    }
    released_.notify_all();
}

void TThread::Run()
{
    {
        std::unique_lock lock(mutex_);
        systemId_ = ::gettid();
        released_.notify_all();
        released_.wait(lock, [this] { return release_; });
    }
    if (!terminated_) {
        try {
            Execute();
        } catch (...) {
            // an exception that ends the body ends only the thread
        }
    }
    finished_ = true;
}

void TThread::WaitFor()
{
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TThread::SetPriority(TThreadPriority priority)
{
    // Every level stays in the normal class, which shares the processor out
    // by nice value: the idle level is nice 19, lowest but never starved, as
    // the idle priority of the original platform gets boosted when starved.
    // Going back up needs privileges; without them the nice value stays.
    static constexpr int niceOf[] = {19, 10, 5, 0, -5, -10, -15};
    priority_ = priority;
    if (finished_) return;  // its id may be another thread's by now
    pid_t id;
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return systemId_ != 0; });
        id = systemId_;
    }
    ::setpriority(PRIO_PROCESS, id_t(id), niceOf[priority]);
}

bool TThread::IsUIThread()
{
    return win::OnUiThread();
}

namespace {
struct SyncCall {
    std::function<void()> method;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};
}  // namespace

void TThread::Synchronize(const std::function<void()>& method)
{
    if (IsUIThread()) {
        method();
        return;
    }
    auto call = std::make_shared<SyncCall>();
    call->method = method;
    const win::UiPost posted = win::PostToUiThread([call] {
        if (win::UiThreadCallsEnded()) return;  // the windows are closing: left undone
        std::exception_ptr error;
        try {
            call->method();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(call->mutex);
            call->error = std::move(error);
            call->finished = true;
        }
        call->done.notify_all();
    });
    // A call that can't be made, or that is dropped unrun, never returns.
    if (posted != win::UiPost::Posted) win::WaitUntilProcessEnds();
    std::exception_ptr error;
    {
        // Taken out under the lock, so that the last reference stays here:
        // the UI thread's copy of the call may be destroyed at any time after.
        std::unique_lock lock(call->mutex);
        call->done.wait(lock, [&] { return call->finished; });
        error = std::move(call->error);
    }
    if (error) std::rethrow_exception(error);
}
