#include "UiThreadCalls.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

// Never destroyed: threads may still post while the process ends.
struct Gate {
    std::mutex mutex;
    bool ended = false;
    QCoreApplication* application = nullptr;  // the one whose destruction ends the calls
    QThread* uiThread = nullptr;
};

Gate& TheGate()
{
    static auto* gate = new Gate;
    return *gate;
}

// Run by the application object's destructor, before it is gone.
void ApplicationGoing()
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    gate.ended = true;
    gate.application = nullptr;
}

// Under the gate's lock. Once ended, the application object is not looked
// at again: it may be half destroyed.
void Attach(Gate& gate)
{
    if (gate.application || gate.ended) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    gate.application = application;
    gate.uiThread = application->thread();
    qAddPostRoutine(ApplicationGoing);
}

}  // namespace

namespace win {

UiPost PostToUiThread(std::function<void()> call)
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    Attach(gate);
    if (gate.ended) return UiPost::Ended;
    if (!gate.application) return UiPost::NoUiThread;
    QMetaObject::invokeMethod(gate.application, [call = std::move(call)] {
        { std::lock_guard taken(TheGate().mutex); }
        call();
    }, Qt::QueuedConnection);
    return UiPost::Posted;
}

void EndUiThreadCalls()
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    gate.ended = true;
}

void ResumeUiThreadCalls()
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    if (!QCoreApplication::instance()) return;  // a destroyed one stays ended
    gate.ended = false;
    if (gate.application != QCoreApplication::instance()) gate.application = nullptr;
    Attach(gate);
}

bool UiThreadCallsEnded()
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    return gate.ended;
}

bool OnUiThread()
{
    Gate& gate = TheGate();
    std::lock_guard lock(gate.mutex);
    Attach(gate);
    if (gate.uiThread) return QThread::currentThread() == gate.uiThread;
    return ::gettid() == ::getpid();
}

void WaitUntilProcessEnds()
{
    std::mutex never;
    std::unique_lock lock(never);
    std::condition_variable nothing;
    for (;;) nothing.wait(lock);
}

}  // namespace win
