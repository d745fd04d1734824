// The thread class: when its body begins, its priority, its synchronous call
// onto the UI thread, and its end.
#include "Forms.h"
#include "Thread.h"
#include "../support/Scheduling.h"
#include "UiThreadCalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>
#include <vector>
#include "windows.h"

namespace {

// Runs the UI event loop in 5 ms slices until done holds or ten seconds pass. It returns in either
// case, so the expectations after it report a timeout as a failure.
void PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Probe : public TThread {
public:
    explicit Probe(bool suspended, std::function<void(Probe&)> body = {})
        : TThread(suspended), body_(std::move(body))
    {
        // The 30 ms pause widens the window in which a body started by the base constructor would
        // run before constructed is set.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a slow constructor
        constructed = true;
    }
    // Waiting here means the body, which writes Probe's members, has ended before they are
    // destroyed.
    ~Probe() override { WaitFor(); }
    std::atomic<bool> constructed{false};
    std::atomic<bool> sawConstructed{false};
    std::atomic<bool> ran{false};
    std::atomic<int> policy{-1};

protected:
    void Execute() override
    {
        ran = true;
        // True only when the body began after the constructor had finished.
        sawConstructed = constructed.load();
        policy = sched_getscheduler(0);
        if (body_) body_(*this);
    }

private:
    std::function<void(Probe&)> body_;
};

TEST(vclThread, TheBodyBeginsOnceConstructionIsComplete)
{
    Probe* p = NewThread<Probe>(false);
    PumpUntil([&] { return p->Finished(); });
    EXPECT_TRUE(p->ran);
    EXPECT_TRUE(p->sawConstructed);
    delete p;
}

TEST(vclThread, ATerminateRequestBeforeTheBodyKeepsItFromBeginning)
{
    // The thread is terminated while still suspended, so Execute never runs, yet Finished still
    // becomes true.
    Probe* p = NewThread<Probe>(true);
    p->Terminate();
    p->Start();
    PumpUntil([&] { return p->Finished(); });
    EXPECT_FALSE(p->ran);
    delete p;
}

TEST(vclThread, IdlePriorityIsNice19InTheNormalClassAndItsChildrenStartAtNormal)
{
    std::atomic<bool> release{false};
    std::atomic<pid_t> thread{0};
    std::atomic<DWORD> child{0};
    HANDLE process = nullptr;
    // The body publishes its kernel thread id and then waits for release, so the test can read its
    // scheduling from /proc while the idle priority is in force.
    Probe* p = NewThread<Probe>(false, [&](Probe&) {
        thread = gettid();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // a child started from the idle thread, as the worker starts the converter
        STARTUPINFOA startup;
        GetStartupInfoA(&startup);
        PROCESS_INFORMATION info{};
        char line[] = "/bin/sleep 30";
        if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                           &info)) {
            CloseHandle(info.hThread);
            process = info.hProcess;
            child = info.dwProcessId;
        }
    });
    p->SetPriority(tpIdle);
    PumpUntil([&] { return thread != 0; });
    const std::string task = "/proc/self/task/" + std::to_string(thread.load()) + "/stat";
    // Idle is expected as nice 19 under SCHED_OTHER, not as a separate idle policy.
    EXPECT_EQ(SchedulingOf(task), (Scheduling{19, SCHED_OTHER}));
    EXPECT_EQ(p->Priority(), tpIdle);
    release = true;
    PumpUntil([&] { return p->Finished(); });
    delete p;
    ASSERT_NE(child, 0u) << "the child did not start";
    // The child was started from the idle thread, yet it is expected at nice 0: it does not
    // inherit the thread's nice value.
    EXPECT_EQ(SchedulingOf("/proc/" + std::to_string(child.load()) + "/stat"), (Scheduling{0, SCHED_OTHER}));
    // The child would otherwise sleep on for 30 seconds after the test.
    TerminateProcess(process, 1);
    CloseHandle(process);
}

TEST(vclThread, TheSynchronousCallRunsOnTheUIThreadAndWaits)
{
    QThread* ui = QThread::currentThread();
    std::vector<int> order;
    bool onUI = false;
    std::string caught;
    Probe* p = NewThread<Probe>(false, [&](Probe&) {
        TThread::Synchronize([&] { onUI = QThread::currentThread() == ui; order.push_back(1); });
        // Synchronize blocks until the UI thread has run the call. An exception thrown in the call
        // comes back on the worker, where it is caught.
        order.push_back(2);  // only after the call has run
        try {
            TThread::Synchronize([] { throw Exception("from the UI thread"); });
        } catch (const Exception& e) {
            caught = e.Message.str();
        }
    });
    PumpUntil([&] { return p->Finished(); });
    EXPECT_TRUE(onUI);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(caught, "from the UI thread");
    delete p;
}

TEST(vclThread, OnceTheUIThreadsCallsHaveEndedASynchronousCallIsNeverMadeAndNeverReturns)
{
    // One thread's call is queued before the end, the other's after it.
    std::atomic<int> made{0}, returned{0};
    std::atomic<bool> second{false};
    auto call = [&] {
        TThread::Synchronize([&] { ++made; });
        ++returned;
    };
    std::thread before(call);
    // Nothing pumps events during the pause, so the first call sits in the queue when
    // EndUiThreadCalls runs. The second thread calls only after that.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // queued by then, as a rule; nothing runs it
    win::EndUiThreadCalls();
    std::thread after([&] {
        second = true;
        call();
    });
    PumpUntil([&] { return second.load(); });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(returned, 0);
    before.detach();  // both wait until the process ends
    after.detach();
    // Calls are resumed for the tests that follow, and the next thread shows that Synchronize
    // works again.
    win::ResumeUiThreadCalls();
    bool made3 = false;  // and a new start takes calls again
    Probe* p = NewThread<Probe>(false, [&](Probe&) { TThread::Synchronize([&] { made3 = true; }); });
    PumpUntil([&] { return p->Finished(); });
    EXPECT_TRUE(made3);
    delete p;
}

TEST(vclThread, TheDestructorWaitsForTheBody)
{
    std::atomic<bool> finished{false};
    Probe* p = NewThread<Probe>(false, [&](Probe&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    // delete returns only after the 100 ms body, through the destructor's WaitFor.
    delete p;
    EXPECT_TRUE(finished);
}

}  // namespace
