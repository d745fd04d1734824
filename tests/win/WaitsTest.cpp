/*
 * Checks how WaitForMultipleObjects and WaitForSingleObject wake for pipes, child processes and
 * events, how events are set and reset, and which handles or arguments make a wait fail. Each test
 * makes its own handles with MakePipe, StartChild and MakeEvent. Where something must happen
 * during a wait, a second thread causes it after a short sleep, and the elapsed time tells a real
 * wake from a timeout. The last test runs a worker loop that reads a child's output until an event
 * set by another thread cancels it.
 */
#include "ChildProcesses.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// duration_cast truncates, so 199.9 ms counts as 199.
long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// EXPECT_NE is used because gtest's ASSERT macros only work in functions returning void; a failed
// creation is recorded and the test goes on.
OwnedHandle MakeEvent(BOOL manualReset, BOOL initial)
{
    HANDLE event = CreateEventA(nullptr, manualReset, initial, nullptr);
    EXPECT_NE(event, nullptr) << GetLastError();
    return OwnedHandle(event);
}

}  // namespace

// What the worker waits for: its child's output, the child's end, or the
// event the UI thread sets to cancel.
TEST(winWaits, WakesForWhicheverObjectIsSignalled)
{
    enum Cause { PipeData, PipeClosed, ProcessEnd, EventSet, Nothing };
    const struct {
        const char* name;
        Cause cause;
        DWORD expected;
    } cases[] = {
        {"bytes in the pipe", PipeData, WAIT_OBJECT_0},
        {"all write ends closed", PipeClosed, WAIT_OBJECT_0},
        {"the process ends", ProcessEnd, WAIT_OBJECT_0 + 1},
        {"the event is set", EventSet, WAIT_OBJECT_0 + 2},
        {"nothing happens", Nothing, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe = MakePipe(false);
        // Only the ProcessEnd case gets a child that ends by itself; the others get a 30 s
        // sleeper, so the process handle stays unsignalled for the whole wait.
        Child child = StartChild(c.cause == ProcessEnd ? "/bin/sleep 0.05" : "/bin/sleep 30");
        ASSERT_TRUE(child.process);
        OwnedHandle event = MakeEvent(TRUE, FALSE);

        // from another thread, a little after the wait has begun
        std::thread cause([&] {
            // The sleep lets the main thread get into the wait before the cause happens.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (c.cause == PipeData) WriteFile(pipe.write.Get(), "x", 1, nullptr, nullptr);
            if (c.cause == PipeClosed) pipe.write.Reset();
            if (c.cause == EventSet) SetEvent(event.Get());
        });
        const HANDLE objects[] = {pipe.read.Get(), child.process.Get(), event.Get()};
        auto start = Clock::now();
        // A 10 s limit in the signalled cases turns a missing wake into WAIT_TIMEOUT instead of a
        // hang.
        DWORD result = WaitForMultipleObjects(3, objects, FALSE, c.cause == Nothing ? 200 : 10000);
        auto elapsed = MillisecondsSince(start);
        // Joined before the checks, so the lambda's references to this iteration's pipe and event
        // never outlive them.
        cause.join();
        EXPECT_EQ(result, c.expected);
        // 190 rather than 200 leaves room for timer granularity and truncation.
        if (c.cause == Nothing) EXPECT_GE(elapsed, 190);
        else EXPECT_LT(elapsed, 5000);
        TerminateProcess(child.process.Get(), 0);
    }
}

TEST(winWaits, LowestIndexWinsAndZeroTimeoutDoesNotWait)
{
    OwnedHandle unset = MakeEvent(TRUE, FALSE);
    OwnedHandle set1 = MakeEvent(TRUE, TRUE);
    OwnedHandle set2 = MakeEvent(TRUE, TRUE);
    // Both set events are signalled, but set2 sits at index 1, so the lowest index wins over set1
    // at index 2.
    const HANDLE objects[] = {unset.Get(), set2.Get(), set1.Get()};
    EXPECT_EQ(WaitForMultipleObjects(3, objects, FALSE, 0), WAIT_OBJECT_0 + 1);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(unset.Get(), 0), WAIT_TIMEOUT);
    EXPECT_LT(MillisecondsSince(start), 50);
}

TEST(winWaits, EventsResetManuallyOrByTheWait)
{
    OwnedHandle manual = MakeEvent(TRUE, FALSE);
    EXPECT_EQ(WaitForSingleObject(manual.Get(), 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual.Get()));
    EXPECT_TRUE(SetEvent(manual.Get()));
    EXPECT_EQ(WaitForSingleObject(manual.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual.Get(), 0), WAIT_OBJECT_0);  // stays set
    EXPECT_TRUE(ResetEvent(manual.Get()));
    EXPECT_EQ(WaitForSingleObject(manual.Get(), 0), WAIT_TIMEOUT);  // one reset undoes two sets
    EXPECT_TRUE(ResetEvent(manual.Get()));                           // resetting a reset one is fine

    OwnedHandle automatic = MakeEvent(FALSE, TRUE);
    EXPECT_EQ(WaitForSingleObject(automatic.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.Get(), 0), WAIT_TIMEOUT);  // that wait took it
    // Two sets on an auto-reset event do not add up: one wait below consumes both.
    SetEvent(automatic.Get());
    SetEvent(automatic.Get());
    EXPECT_EQ(WaitForSingleObject(automatic.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic.Get(), 0), WAIT_TIMEOUT);

    // only the one object returned is reset
    OwnedHandle first = MakeEvent(FALSE, TRUE), second = MakeEvent(FALSE, TRUE);
    const HANDLE both[] = {first.Get(), second.Get()};
    // Each wait resets only the event it reports, so the second call still finds index 1 set.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);

    // Named events are refused.
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "Named"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    Pipe pipe = MakePipe(false);
    // A pipe handle is not an event, so setting it fails.
    EXPECT_FALSE(SetEvent(pipe.read.Get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(winWaits, WaitFailsForWhatCanNotBeWaitedFor)
{
    Pipe pipe = MakePipe(false);
    OwnedHandle event = MakeEvent(TRUE, TRUE);
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    // A null handle, INVALID_HANDLE_VALUE, a closed handle and a pipe's write end must all count
    // as unwaitable.
    for (HANDLE handle : {HANDLE(nullptr), INVALID_HANDLE_VALUE, closed, pipe.write.Get()}) {
        // Clearing the error first proves the failed wait set ERROR_INVALID_HANDLE itself.
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        // a bad one among good ones fails the whole wait
        const HANDLE mixed[] = {event.Get(), handle};
        EXPECT_EQ(WaitForMultipleObjects(2, mixed, FALSE, 0), WAIT_FAILED);
    }
    const HANDLE one[] = {event.Get()};
    // A count of zero is rejected, and waiting for all objects (TRUE) is not supported.
    EXPECT_EQ(WaitForMultipleObjects(0, one, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(WaitForMultipleObjects(1, one, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// The worker's loop: read the output as it comes, until the child ends or
// the UI thread asks to stop, without spinning.
TEST(winWaits, WorkerLoopStopsOnTheUiThreadsEvent)
{
    // exec replaces the shell with sleep, so the process stays alive after the one line of output.
    Child child = StartChild("/bin/sh -c \"echo started; exec /bin/sleep 30\"");
    ASSERT_TRUE(child.process);
    OwnedHandle cancel = MakeEvent(TRUE, FALSE);
    std::string output;
    int wakes = 0;
    std::atomic<bool> gotOutput{false};
    std::thread worker([&] {
        const HANDLE objects[] = {child.output.Get(), child.process.Get(), cancel.Get()};
        for (;;) {
            DWORD result = WaitForMultipleObjects(3, objects, FALSE, INFINITE);
            ++wakes;
            if (result == WAIT_OBJECT_0) {
                char buffer[1023];
                DWORD got = 0;
                // A failed read ends the loop, as does any result other than pipe data.
                if (!ReadFile(child.output.Get(), buffer, sizeof buffer, &got, nullptr)) break;
                output.append(buffer, got);
                gotOutput = true;
            } else {
                if (result == WAIT_OBJECT_0 + 2) TerminateProcess(child.process.Get(), 1);
                break;
            }
        }
    });
    // the UI thread cancels once the child is under way
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!gotOutput && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Set once the first output arrives, or after 5 s if none does.
    EXPECT_TRUE(SetEvent(cancel.Get()));
    worker.join();
    EXPECT_EQ(output, "started\n");
    // Expected wakes: one for the output and one for the cancel, with slack.
    EXPECT_LE(wakes, 5);  // woken for things, not polling
    // The exit code is read only after the termination has taken effect.
    ASSERT_EQ(WaitForSingleObject(child.process.Get(), 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child.process.Get(), &code);
    EXPECT_EQ(code, 1u);
}
