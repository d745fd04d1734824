// The library's thread class: a body that runs on a thread of its own, with
// a synchronous call onto the UI thread.
#pragma once
#include "Classes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <sys/types.h>

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread : public TObject {
public:
    // A thread created not suspended starts its body once construction is
    // complete: create it with NewThread.
    explicit TThread(bool CreateSuspended);
    // Asks the body to end and waits until it has returned.
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Lets the body of a suspended thread begin.
    void Start();
    void AfterConstruction();
    // The thread's nice value; tpIdle is nice 19 in the normal class.
    void SetPriority(TThreadPriority priority);
    TThreadPriority Priority() const { return priority_; }
    // Only a body that has not begun looks at the request: it never begins.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // The body has returned (or will never run).
    bool Finished() const { return finished_; }
    void WaitFor();

    // Runs the method on the UI thread and waits until it has run; an
    // exception it raises is raised again here. Once the main window has
    // closed, and whatever becomes of the application object, the call is
    // never made and never returns: nothing touches the closed windows, and
    // nothing waits for the thread.
    static void Synchronize(const std::function<void()>& method);
    static bool IsUIThread();

protected:
    virtual void Execute() = 0;

private:
    void Run();
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    pid_t systemId_ = 0;  // the thread's own id, once it runs
    bool createSuspended_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    TThreadPriority priority_ = tpNormal;
};

// Constructs the thread and then lets its body begin, as the library does
// once a constructor has completed.
template <class T, class... Args>
T* NewThread(Args&&... args)
{
    T* thread = new T(std::forward<Args>(args)...);
    thread->AfterConstruction();
    return thread;
}
