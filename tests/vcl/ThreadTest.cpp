// The thread class: when its body begins, its priority, its synchronous call
// onto the UI thread, and its end.
#include "Forms.h"
#include "Thread.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

namespace {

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
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a slow constructor
        constructed = true;
    }
    ~Probe() override { WaitFor(); }
    std::atomic<bool> constructed{false};
    std::atomic<bool> sawConstructed{false};
    std::atomic<bool> ran{false};
    std::atomic<int> policy{-1};

protected:
    void Execute() override
    {
        ran = true;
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
    Probe* p = NewThread<Probe>(true);
    p->Terminate();
    p->Start();
    PumpUntil([&] { return p->Finished(); });
    EXPECT_FALSE(p->ran);
    delete p;
}

TEST(vclThread, IdlePriorityIsTheLowestSchedulingClass)
{
    std::atomic<bool> go{false};
    Probe* p = NewThread<Probe>(false, [&](Probe&) { while (!go) std::this_thread::yield(); });
    p->SetPriority(tpIdle);
    go = true;
    PumpUntil([&] { return p->Finished(); });
    delete p;
    // the body read its policy before the priority dropped or after: test it once more, settled
    std::atomic<int> policy{-1};
    std::atomic<bool> release{false};
    Probe* q = NewThread<Probe>(false, [&](Probe&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        policy = sched_getscheduler(0);
    });
    q->SetPriority(tpIdle);
    release = true;
    PumpUntil([&] { return q->Finished(); });
    EXPECT_EQ(policy, SCHED_IDLE);
    EXPECT_EQ(q->Priority(), tpIdle);
    delete q;
}

TEST(vclThread, TheSynchronousCallRunsOnTheUIThreadAndWaits)
{
    QThread* ui = QThread::currentThread();
    std::vector<int> order;
    bool onUI = false;
    std::string caught;
    Probe* p = NewThread<Probe>(false, [&](Probe&) {
        TThread::Synchronize([&] { onUI = QThread::currentThread() == ui; order.push_back(1); });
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

TEST(vclThread, TheDestructorWaitsForTheBody)
{
    std::atomic<bool> finished{false};
    Probe* p = NewThread<Probe>(false, [&](Probe&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    });
    delete p;
    EXPECT_TRUE(finished);
}

}  // namespace
